/*
 * Picks "windows" or "macos" from the system's product type; any other value, Linux included,
 * gives "macos".
 */
#include "app/bridge/room_shell.h"

#include <QSysInfo>

namespace vl::bridge {

QString roomShellFor(const QString& productType) {
    return productType == QLatin1String("windows") ? QStringLiteral("windows") : QStringLiteral("macos");
}

QString roomShell() { return roomShellFor(QSysInfo::productType()); }

} // namespace vl::bridge
