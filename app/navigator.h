#pragma once
// The window's current screen. The boot screen shows until the first route is chosen;
// the full route table arrives with sign-in and My Day.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vl {

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window")
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString screen READ screen NOTIFY changed)
public:
    explicit Navigator(bool developerRoutes, QObject* parent = nullptr);

    QString path() const { return path_; }
    // "boot", "gallery" or "placeholder".
    QString screen() const { return screen_; }

    // Shows the screen of `path`; an empty path returns to the boot screen.
    Q_INVOKABLE void navigate(const QString& path);

    // Screen name for a path (pure rule, exposed for tests).
    static QString screenFor(const QString& path, bool developerRoutes);

signals:
    void changed();

private:
    bool developerRoutes_;
    QString path_;
    QString screen_ = QStringLiteral("boot");
};

} // namespace vl
