/*
 * Serves the embedded assets over HTTP on the loopback address. A prefix route on "/" passes GET
 * requests to assetResponse, which checks the Host header against the bound port before asking the
 * AssetSource for the path. A response filter adds the content policy and the nosniff header to
 * replies. The source is held by reference, so it must outlive the server. bindLocalOrigin turns
 * the result of one listen attempt into the LocalOrigin mode.
 */
#include "shell/startup/asset_server.h"

#include "common/http/http_responder.h"
#include "common/http/http_server.h"

#include <QHostAddress>

namespace vl::shell {

bool isAllowedAssetHost(QByteArrayView host, quint16 port) {
    // The port is matched as exact decimal text, so with port 47871 the values "localhost:047871"
    // and "localhost:47871 " both fail the suffix test.
    const QByteArray suffix = ':' + QByteArray::number(port);
    if (!host.endsWith(suffix)) return false;
    // Only the part before the port is compared, so ":47871" leaves an empty name and is refused.
    const QByteArrayView name = host.chopped(suffix.size());
    return name == "127.0.0.1" || name.compare("localhost", Qt::CaseInsensitive) == 0;
}

HttpResponse assetResponse(const AssetSource& source, const HttpRequestHead& request, quint16 port) {
    // A request with no Host header or with several is refused before the path is looked at, as is
    // one whose value does not name this port.
    if (request.headers.count("host") != 1 || !isAllowedAssetHost(request.headers.value("host"), port))
        return HttpResponse::error(403, "unknown host");
    AssetSource::Lookup lookup = source.find(request.path);
    switch (lookup.status) {
    case AssetSource::Status::Missing:
        return HttpResponse::error(404, "no such path");
    case AssetSource::Status::Damaged:
        return HttpResponse::error(500, "damaged asset");
    case AssetSource::Status::Found:
        break;
    }
    HttpResponse response;
    response.status = 200;
    response.headers.set("Content-Type", lookup.asset.mimeType);
    response.headers.set("Cache-Control", "no-cache");
    response.body = std::move(lookup.asset.body);
    return response;
}

AssetServer::AssetServer(const AssetSource& source, QByteArray contentSecurityPolicy, QObject* parent)
    : QObject(parent), source_(source), policy_(std::move(contentSecurityPolicy)),
      http_(std::make_unique<HttpServer>(HttpServerOptions{.maxBodyBytes = 0})) {
    http_->routePrefix("GET", "/", [this](const HttpRequest& request, HttpResponder& out) {
        // port() is read on each request from the live socket, so a server bound on port 0 checks
        // Host against the port actually chosen.
        out.send(assetResponse(source_, request, port()));
    });
    // Every answer, the server's own 404 and 405 included, carries the policy.
    http_->setResponseFilter([this](const HttpRequestHead&, HttpResponse& response) {
        response.headers.set("Content-Security-Policy", policy_);
        response.headers.set("X-Content-Type-Options", "nosniff");
    });
}

AssetServer::~AssetServer() = default;

bool AssetServer::listen(quint16 port) {
    return http_->listen(QHostAddress(QHostAddress::LocalHost), port);
}

bool AssetServer::isListening() const { return http_->isListening(); }
quint16 AssetServer::port() const { return http_->serverPort(); }

LocalOrigin bindLocalOrigin(AssetServer& server, quint16 port) {
    return {server.listen(port), port};
}

} // namespace vl::shell
