#pragma once
// What the control channel reads from a WebSocket opening handshake.
#include "common/http/http_headers.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vl::rt::server {

// Every subprotocol the client offered (all Sec-WebSocket-Protocol fields, comma-separated, trimmed).
QStringList offeredSubprotocols(const HttpHeaders& headers);

// The token of the first "bearer.<token>" offered, or none (also for an empty token).
std::optional<QString> bearerToken(const HttpHeaders& headers);

} // namespace vl::rt::server
