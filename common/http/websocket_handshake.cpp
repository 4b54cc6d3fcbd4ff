/*
 * Checks an upgrade request head against the handshake rules and returns the first failure as an
 * HTTP status and a message, or nothing when the handshake is usable.
 */
#include "common/http/websocket_handshake.h"

namespace vl {

std::optional<HttpParseError> checkWebSocketHandshake(const HttpRequestHead& head) {
    if (head.versionMinor != 1) return HttpParseError{400, "WebSocket handshakes need HTTP/1.1"};
    if (head.contentLength > 0) return HttpParseError{400, "an upgrade request carries no body"};
    const QList<QByteArray> keys = head.headers.values("sec-websocket-key");
    if (keys.size() != 1) return HttpParseError{400, "missing or repeated Sec-WebSocket-Key"};
    // Base64 of 16 bytes: 22 characters and "==".
    const auto decoded = QByteArray::fromBase64Encoding(keys.front(), QByteArray::AbortOnBase64DecodingErrors);
    // Requires exactly 24 characters that decode strictly to 16 bytes, so an unpadded key or one
    // that decodes to 12 bytes fails with 400.
    if (keys.front().size() != 24 || !decoded || decoded.decoded.size() != 16) return HttpParseError{400, "malformed Sec-WebSocket-Key"};
    const QList<QByteArray> versions = head.headers.values("sec-websocket-version");
    // A missing, repeated or non-13 version gives 426 rather than 400.
    if (versions.size() != 1 || versions.front() != "13") return HttpParseError{426, "WebSocket version 13 required"};
    return std::nullopt;
}

} // namespace vl
