#include "common/http/http_server.h"

#include "common/http/http_connection.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace vl {
namespace {

// Identifies a TCP connection between its hand-over and the WebSocket made from it.
QString peerKey(const QHostAddress& address, quint16 port) {
    return address.toString() + QLatin1Char('|') + QString::number(port);
}

} // namespace

struct HttpServer::WebSocketRoute {
    struct Pending {
        HttpRequest handshake;
        QPointer<QTcpSocket> socket;
    };
    WebSocketHandler handler;
    WebSocketGate gate;
    QWebSocketServer* server = nullptr;
    QHash<QString, Pending> pending; // by peerKey, from hand-over until the WebSocket is ready
};

HttpServer::HttpServer(HttpServerOptions options, TimerFactory& timers, const Clock& clock, QObject* parent)
    : QObject(parent), options_(options), timers_(timers), clock_(clock), tcp_(new QTcpServer(this)) {
    connect(tcp_, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
}

HttpServer::~HttpServer() {
    // Connections first: their sockets must not outlive the server state they point into.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return tcp_->listen(address, port);
}

bool HttpServer::isListening() const { return tcp_->isListening(); }
quint16 HttpServer::serverPort() const { return tcp_->serverPort(); }
QHostAddress HttpServer::serverAddress() const { return tcp_->serverAddress(); }
QString HttpServer::errorString() const { return tcp_->errorString(); }
void HttpServer::close() { tcp_->close(); }

void HttpServer::route(const QByteArray& method, const QByteArray& path, HttpHandler handler,
                       HttpRouteOptions options) {
    router_.add({method, path, false, std::move(handler), options});
}

void HttpServer::routePrefix(const QByteArray& method, const QByteArray& prefix, HttpHandler handler,
                             HttpRouteOptions options) {
    router_.add({method, prefix, true, std::move(handler), options});
}

void HttpServer::webSocketRoute(const QByteArray& path, WebSocketHandler handler, const QStringList& subprotocols,
                                WebSocketGate gate) {
    auto route = std::make_shared<WebSocketRoute>();
    route->handler = std::move(handler);
    route->gate = std::move(gate);
    route->server = new QWebSocketServer(QString(), QWebSocketServer::NonSecureMode, this);
    route->server->setSupportedSubprotocols(subprotocols);
    WebSocketRoute* raw = route.get();
    connect(route->server, &QWebSocketServer::newConnection, this, [this, raw] { webSocketReady(*raw); });
    if (auto old = webSockets_.value(path)) {
        old->server->disconnect(this);
        old->server->deleteLater();
    }
    webSockets_.insert(path, std::move(route));
}

void HttpServer::setResponseFilter(HttpResponseFilter filter) {
    filter_ = std::move(filter);
}

void HttpServer::acceptPending() {
    while (QTcpSocket* socket = tcp_->nextPendingConnection()) {
        new HttpConnection(*this, socket);
    }
}

bool HttpServer::hasWebSocketRoute(const QByteArray& path) const {
    return webSockets_.contains(path);
}

std::optional<HttpResponse> HttpServer::gateWebSocket(const HttpRequest& handshake) const {
    const std::shared_ptr<WebSocketRoute> route = webSockets_.value(handshake.path);
    if (!route || !route->gate) return std::nullopt;
    // A copy: the gate may replace routes while it runs.
    const WebSocketGate gate = route->gate;
    return gate(handshake);
}

void HttpServer::handOver(QTcpSocket* socket, const HttpRequest& handshake) {
    const std::shared_ptr<WebSocketRoute> route = webSockets_.value(handshake.path);
    if (!route) {
        socket->deleteLater();
        return;
    }
    const QString key = peerKey(socket->peerAddress(), socket->peerPort());
    route->pending.insert(key, {handshake, socket});
    // A handshake the WebSocket server rejects ends with the socket's deletion.
    std::weak_ptr<WebSocketRoute> weak = route;
    connect(socket, &QObject::destroyed, this, [weak, key] {
        if (auto r = weak.lock()) r->pending.remove(key);
    });
    socket->setReadBufferSize(0);
    // The WebSocket server deletes the TCP socket once it disconnects.
    socket->setParent(route->server);
    route->server->handleConnection(socket);
}

void HttpServer::webSocketReady(WebSocketRoute& route) {
    while (route.server->hasPendingConnections()) {
        std::unique_ptr<QWebSocket> socket(route.server->nextPendingConnection());
        if (!socket) break;
        const WebSocketRoute::Pending pending = route.pending.take(peerKey(socket->peerAddress(), socket->peerPort()));
        // The QWebSocket does not own its TCP socket: when the handler drops the WebSocket,
        // the connection is closed, and the WebSocket server then deletes the TCP socket.
        if (QTcpSocket* tcp = pending.socket) {
            connect(socket.get(), &QObject::destroyed, tcp, &QTcpSocket::disconnectFromHost);
        }
        route.handler(std::move(socket), pending.handshake);
    }
}

} // namespace vl
