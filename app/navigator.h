#pragma once
// The window's current screen as the automation driver sees it. Standalone it knows only the
// boot screen, the gallery and placeholders; attached to the window's router it reads and
// navigates through the router.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vl {

namespace frame { class Router; }

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window")
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString screen READ screen NOTIFY changed)
public:
    explicit Navigator(bool developerRoutes, QObject* parent = nullptr);

    QString path() const;
    // The router's screen name; standalone "boot", "gallery" or "placeholder".
    QString screen() const;

    // From now on the router decides (the window's frame has started).
    void attach(frame::Router* router);

    // Shows the screen of `path`; an empty path returns to the boot screen.
    Q_INVOKABLE void navigate(const QString& path);

    // Screen name for a path (pure rule, exposed for tests).
    static QString screenFor(const QString& path, bool developerRoutes);

signals:
    void changed();

private:
    bool developerRoutes_;
    QPointer<frame::Router> router_;
    QString path_;
    QString screen_ = QStringLiteral("boot");
};

} // namespace vl
