#include "devserver/dev_server.h"

#include "devserver/graphql_route.h"
#include "devserver/request_id.h"
#include "devserver/school_api.h"

#include <QRegularExpression>

namespace vl::devserver {
namespace {

// WebSocket channels whose servers are not built yet; an upgrade to them is answered with 503.
const QByteArray kPendingChannels[] = {"/edu/ws", "/edu/collab"};

} // namespace

DevServer::DevServer(DevServerOptions options, TimerFactory& timers, const Clock& clock, Random& random)
    : options_(std::move(options)), api_(std::make_unique<SchoolApi>(clock, random, options_.demo)),
      http_(HttpServerOptions{}, timers, clock) {
    http_.route("GET", "/healthz", [](const HttpRequest&, HttpResponder& out) {
        out.sendJson(200, QJsonObject{{"ok", true}, {"version", QStringLiteral(VELINORA_VERSION)}});
    });
    installGraphqlRoute(http_, *api_);
    // School logos: /edu/school-logo/<code>, the version query is only for caches.
    http_.routePrefix("GET", "/edu/school-logo/", [this](const HttpRequest& request, HttpResponder& out) {
        static const QRegularExpression codePattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$"));
        const QString code = QString::fromUtf8(request.path.mid(int(qstrlen("/edu/school-logo/"))));
        const dev::School* school = codePattern.match(code).hasMatch() ? api_->store().school(code) : nullptr;
        if (!school || school->logo.isEmpty()) {
            out.sendError(404, "no such logo");
            return;
        }
        HttpResponse response;
        response.status = 200;
        response.headers.set("Content-Type", school->logoMime.toUtf8());
        response.headers.set("Cache-Control", "public, max-age=86400");
        response.body = school->logo;
        out.send(std::move(response));
    });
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

DevServer::~DevServer() = default;

bool DevServer::start() {
    return http_.listen(options_.bind, options_.port);
}

} // namespace vl::devserver
