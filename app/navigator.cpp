/*
 * Tracks the window's path and screen itself until attach(). After that it reads and navigates
 * through the router and passes on the router's changed signal.
 */
#include "app/navigator.h"

#include "app/frame/router.h"

namespace vl {

Navigator::Navigator(bool developerRoutes, QObject* parent)
    : QObject(parent), developerRoutes_(developerRoutes) {}

QString Navigator::screenFor(const QString& path, bool developerRoutes) {
    if (path.isEmpty()) return QStringLiteral("boot");
    // Only with developer routes does /dev/ui map to the gallery; every other non-empty path
    // becomes a placeholder.
    if (developerRoutes && path == QLatin1String("/dev/ui")) return QStringLiteral("gallery");
    return QStringLiteral("placeholder");
}

// Once the router is destroyed, the QPointer reads null and the standalone values show again.
QString Navigator::path() const { return router_ ? router_->path() : path_; }

QString Navigator::screen() const { return router_ ? router_->screen() : screen_; }

void Navigator::attach(frame::Router* router) {
    router_ = router;
    connect(router, &frame::Router::changed, this, &Navigator::changed);
    emit changed();
}

void Navigator::navigate(const QString& path) {
    if (router_) {
        // When attached, an empty path is ignored instead of returning to the boot screen.
        if (!path.isEmpty()) router_->push(path);
        return;
    }
    const QString screen = screenFor(path, developerRoutes_);
    if (path == path_ && screen == screen_) return;
    path_ = path;
    screen_ = screen;
    emit changed();
}

} // namespace vl
