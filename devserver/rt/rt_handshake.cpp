/*
 * Reads the subprotocols offered in a WebSocket opening handshake and finds the bearer token among
 * them.
 */
#include "devserver/rt/rt_handshake.h"

namespace vl::rt::server {

QStringList offeredSubprotocols(const HttpHeaders& headers) {
    QStringList offered;
    for (const QByteArray& field : headers.values("sec-websocket-protocol")) {
        for (const QByteArray& item : field.split(',')) {
            const QByteArray name = item.trimmed();
            if (!name.isEmpty()) offered << QString::fromLatin1(name);
        }
    }
    return offered;
}

std::optional<QString> bearerToken(const HttpHeaders& headers) {
    static const QString prefix = QStringLiteral("bearer.");
    // Returns the first offer that has text after the "bearer." prefix. A bare "bearer." is
    // skipped, not treated as an empty token.
    for (const QString& offered : offeredSubprotocols(headers)) {
        if (offered.startsWith(prefix) && offered.size() > prefix.size()) return offered.mid(prefix.size());
    }
    return std::nullopt;
}

} // namespace vl::rt::server
