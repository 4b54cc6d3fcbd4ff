#pragma once
// Dropping the connection of a request without an answer, as a failing network would.
#include "common/http/http_request.h"
#include "devserver/control/logged_reply.h"

class QObject;

namespace vl::devserver {

// Aborts the TCP connection that carried `request` among the sockets owned by `server` (an
// HttpServer). The reply stays unanswered: it is kept until the connection is gone, so the server
// does not answer in its place. False when the connection was already gone.
bool dropConnection(QObject& server, const HttpRequest& request, LoggedReply reply);

} // namespace vl::devserver
