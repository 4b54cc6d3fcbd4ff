#pragma once
// What RFC 6455 §4.2.1 asks of a client's opening handshake, checked before the socket is handed
// to the WebSocket server (which would otherwise drop a bad handshake without an answer).
#include "common/http/http_request.h"
#include "common/http/http_request_parser.h"

#include <optional>

namespace vl {

// Empty when `head` (already known to be an upgrade request) is a usable handshake. A 426 asks
// for version 13 in `Sec-WebSocket-Version`.
std::optional<HttpParseError> checkWebSocketHandshake(const HttpRequestHead& head);

} // namespace vl
