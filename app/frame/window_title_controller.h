#pragma once
// Follows the room language and the current screen's title and writes the window title, only
// when it differs from what the window shows. Before start() the window keeps the start title.
#include <QObject>
#include <QString>
#include <functional>

namespace vl::frame {

class WindowTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString screenTitle READ screenTitle WRITE setScreenTitle NOTIFY screenTitleChanged)
public:
    // `read` gives the window's current title and `write` sets it.
    WindowTitle(std::function<QString()> read, std::function<void(const QString&)> write, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString language() const { return language_; }
    QString screenTitle() const { return screenTitle_; }

    // The frame has started: the title now follows the rule.
    void start();
    void setLanguage(const QString& language);
    // A screen names itself; an empty title leaves the base title.
    Q_INVOKABLE void setScreenTitle(const QString& title);

signals:
    void titleChanged();
    void languageChanged();
    void screenTitleChanged();

private:
    void update();

    std::function<QString()> read_;
    std::function<void(const QString&)> write_;
    bool started_ = false;
    QString language_;
    QString screenTitle_;
    QString title_;
};

} // namespace vl::frame
