#include "app/navigator.h"

namespace vl {

Navigator::Navigator(bool developerRoutes, QObject* parent)
    : QObject(parent), developerRoutes_(developerRoutes) {}

QString Navigator::screenFor(const QString& path, bool developerRoutes) {
    if (path.isEmpty()) return QStringLiteral("boot");
    if (developerRoutes && path == QLatin1String("/dev/ui")) return QStringLiteral("gallery");
    return QStringLiteral("placeholder");
}

void Navigator::navigate(const QString& path) {
    const QString screen = screenFor(path, developerRoutes_);
    if (path == path_ && screen == screen_) return;
    path_ = path;
    screen_ = screen;
    emit changed();
}

} // namespace vl
