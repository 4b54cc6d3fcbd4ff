#pragma once
// The local asset server: serves the embedded web assets on 127.0.0.1 with the window's content
// policy. It binds once and keeps that socket for the life of the process; when the bind fails the
// assets are served from the shell's own origin instead (see LocalOrigin).
#include "common/http/http_request.h"
#include "common/http/http_response.h"
#include "shell/startup/asset_source.h"
#include "shell/startup/local_origin.h"

#include <QByteArray>
#include <QObject>
#include <memory>

namespace vl {
class HttpServer;
}

namespace vl::shell {

// True when a Host header value names this server: exactly "127.0.0.1:<port>" or
// "localhost:<port>" (letter case of "localhost" ignored).
bool isAllowedAssetHost(QByteArrayView host, quint16 port);

// The answer to a GET or HEAD on the asset server listening on `port`: 403 for a foreign Host,
// 404 outside the embedded set, 500 for a damaged entry, else the decompressed file.
HttpResponse assetResponse(const AssetSource& source, const HttpRequestHead& request, quint16 port);

class AssetServer : public QObject {
    Q_OBJECT
public:
    AssetServer(const AssetSource& source, QByteArray contentSecurityPolicy, QObject* parent = nullptr);
    ~AssetServer() override;

    // Binds 127.0.0.1:`port` and keeps listening. False when the port is taken (no other port is
    // tried). Port 0 picks a free port (tests).
    bool listen(quint16 port);
    bool isListening() const;
    quint16 port() const;

private:
    const AssetSource& source_;
    QByteArray policy_;
    std::unique_ptr<HttpServer> http_;
};

// Binds `server` on the local asset port: local-origin mode is on when the bind succeeded, off
// when the port is taken.
LocalOrigin bindLocalOrigin(AssetServer& server, quint16 port);

} // namespace vl::shell
