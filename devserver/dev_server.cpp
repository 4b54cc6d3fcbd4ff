#include "devserver/dev_server.h"

#include "devserver/graphql_route.h"
#include "devserver/request_id.h"

namespace vl::devserver {
namespace {

// WebSocket channels whose servers are not built yet; an upgrade to them is answered with 503.
const QByteArray kPendingChannels[] = {"/edu/ws", "/edu/collab"};

} // namespace

DevServer::DevServer(DevServerOptions options, TimerFactory& timers, const Clock& clock)
    : options_(std::move(options)), http_(HttpServerOptions{}, timers, clock) {
    http_.route("GET", "/healthz", [](const HttpRequest&, HttpResponder& out) {
        out.sendJson(200, QJsonObject{{"ok", true}, {"version", QStringLiteral(VELINORA_VERSION)}});
    });
    installGraphqlRoute(http_);
    for (const QByteArray& path : kPendingChannels) {
        http_.route("GET", path, [](const HttpRequest&, HttpResponder& out) {
            out.sendError(503, "this channel is not available yet");
        });
    }
    // Every answer names its request, including the server's own refusals (404, 413 …).
    http_.setResponseFilter([](const HttpRequestHead& request, HttpResponse& response) {
        if (!response.headers.contains("x-request-id")) {
            response.headers.set("X-Request-ID", requestIdFor(request.headers.value("x-request-id")));
        }
    });
}

bool DevServer::start() {
    return http_.listen(options_.bind, options_.port);
}

} // namespace vl::devserver
