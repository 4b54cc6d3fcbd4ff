/*
 * Builds the WebSocket subprotocol list that carries the session token. Tokens with characters
 * outside the HTTP token set are refused.
 */
#include "common/subprotocols.h"

#include <QDebug>

namespace vl {

bool isHttpToken(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !QStringView(u"!#$%&'*+-.^_`|~").contains(c)) return false;
    }
    return true;
}

std::optional<QStringList> subprotocolsFor(const QString& protocol, const QString& token) {
    // A null or empty token yields only the channel protocol.
    if (token.isEmpty()) return QStringList{protocol};
    if (!isHttpToken(token)) {
        // The log line names the protocol, never the token.
        qWarning().noquote() << "[shell] the session token has characters a subprotocol cannot carry; not connecting"
                             << protocol;
        return std::nullopt;
    }
    return QStringList{QStringLiteral("bearer.") + token, protocol};
}

} // namespace vl
