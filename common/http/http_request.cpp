/*
 * Recognises a WebSocket upgrade: a GET that carries both required header tokens.
 */
#include "common/http/http_request.h"

namespace vl {

bool HttpRequestHead::isWebSocketUpgrade() const {
    return method == "GET" && headers.hasToken("upgrade", "websocket") && headers.hasToken("connection", "upgrade");
}

} // namespace vl
