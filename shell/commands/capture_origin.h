#pragma once
// Which origins count as the application's own for display capture: the shell's own scheme on
// host `localhost` (no port), always; and http://localhost on the local asset port while the
// screens are served from the local asset server.
#include <QString>
#include <QUrl>

namespace vl::shell {

struct OwnOrigins {
    QString appScheme;            // the shell's own scheme, without ':'
    bool localOriginMode = false;  // serving from the local asset server
    int localPort = -1;           // its port
};

bool isOwnCaptureOrigin(const QUrl& origin, const OwnOrigins& own);

} // namespace vl::shell
