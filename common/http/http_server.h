#pragma once
// A small, strict HTTP/1.1 server on QTcpServer: routes by method and exact path or path prefix,
// keep-alive and pipelining, per-route body limits, and WebSocket upgrades on registered paths,
// all on one listening port.
#include "common/clock.h"
#include "common/http/http_responder.h"
#include "common/http/http_router.h"
#include "common/timer.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace vl {

class HttpConnection;

struct HttpServerOptions {
    qsizetype maxHeaderBytes = 16 * 1024;
    // Default for routes without their own limit.
    qint64 maxBodyBytes = 1024 * 1024;
    // A connection is closed when a request does not arrive in whole (or its body makes no
    // progress) for this long. 0 disables the timeout.
    qint64 idleTimeoutMs = 60'000;
    // After refusing a body as too large, up to this many of its bytes are read and dropped so the
    // client sees the answer before the connection closes.
    qint64 maxDrainBytes = 8 * 1024 * 1024;
};

// Receives the upgraded socket (ownership passes to the handler) and the handshake request.
using WebSocketHandler = std::function<void(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake)>;

// Looks at an upgrade request before the switch: an answer refuses it (sent as an ordinary HTTP
// response, after which the connection closes); none lets it through to the handler.
using WebSocketGate = std::function<std::optional<HttpResponse>(const HttpRequest& handshake)>;

// Sees every response the server sends for a parsed request, including its own 404, 405 and 413.
using HttpResponseFilter = std::function<void(const HttpRequestHead& request, HttpResponse& response)>;

class HttpServer final : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(HttpServerOptions options = {}, TimerFactory& timers = QtTimerFactory::instance(),
                        const Clock& clock = SystemClock::instance(), QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port = 0);
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    QString errorString() const;
    // Stops accepting; open connections stay.
    void close();

    void route(const QByteArray& method, const QByteArray& path, HttpHandler handler, HttpRouteOptions options = {});
    void routePrefix(const QByteArray& method, const QByteArray& prefix, HttpHandler handler,
                     HttpRouteOptions options = {});
    // Upgrade requests for exactly `path` are handed to a WebSocket server; upgrade requests for
    // other paths are answered as ordinary requests (usually 404). A `gate` sees each well-formed
    // upgrade request first and may refuse it.
    void webSocketRoute(const QByteArray& path, WebSocketHandler handler, const QStringList& subprotocols = {},
                        WebSocketGate gate = {});

    void setResponseFilter(HttpResponseFilter filter);

    const HttpServerOptions& options() const { return options_; }

private:
    friend class HttpConnection;
    struct WebSocketRoute;

    void acceptPending();
    bool hasWebSocketRoute(const QByteArray& path) const;
    // The route's gate answer for `handshake`, or none when it may be upgraded.
    std::optional<HttpResponse> gateWebSocket(const HttpRequest& handshake) const;
    // Gives `socket`, with the handshake still unread in it, to the route's WebSocket server.
    void handOver(QTcpSocket* socket, const HttpRequest& handshake);
    void webSocketReady(WebSocketRoute& route);

    HttpServerOptions options_;
    TimerFactory& timers_;
    const Clock& clock_;
    QTcpServer* tcp_;
    HttpRouter router_;
    HttpResponseFilter filter_;
    QHash<QByteArray, std::shared_ptr<WebSocketRoute>> webSockets_;
};

} // namespace vl
