/*
 * An origin counts as own only if it is valid, its host is localhost and it carries no user info;
 * the app scheme must then have no port, and http must be in local-origin mode on the configured
 * port.
 */
#include "shell/commands/capture_origin.h"

namespace vl::shell {

bool isOwnCaptureOrigin(const QUrl& origin, const OwnOrigins& own) {
    if (!origin.isValid() || origin.host() != QLatin1String("localhost")) return false;
    if (!origin.userInfo().isEmpty()) return false;
    const QString scheme = origin.scheme();
    if (!own.appScheme.isEmpty() && scheme.compare(own.appScheme, Qt::CaseInsensitive) == 0)
        return origin.port() == -1;
    if (own.localOriginMode && scheme == QLatin1String("http"))
        return own.localPort > 0 && origin.port(80) == own.localPort;
    return false;
}

} // namespace vl::shell
