/*
 * Runs one accepted socket through a cycle of reading a request, handing it to a route handler and
 * writing the answer. process() repeats step() until it makes no progress. step() branches on
 * phase_ and, while reading, on the parser's state. readHead() peeks the head and chooses between
 * WebSocket hand-over, refusal and reading a body. dispatch() gives the handler a responder tagged
 * with sequence_, and deliver() accepts only the answer carrying that number before it resumes
 * reading or closes. refuse(), closeGracefully() and the idle timer end the connection; what the
 * timer does depends on the phase it fires in.
 */
#include "common/http/http_connection.h"

#include "common/http/http_responder.h"
#include "common/http/http_server.h"
#include "common/http/websocket_handshake.h"

#include <QTcpSocket>

namespace vl {

// The parser's head limit and the idle timer both come from the server; the timer calls
// onIdleTimeout() each time it expires.
HttpConnection::HttpConnection(HttpServer& server, QTcpSocket* socket)
    : QObject(&server),
      server_(server),
      socket_(socket),
      parser_(HttpParseLimits{server.options().maxHeaderBytes}),
      idle_(server.timers_.create([this] { onIdleTimeout(); })) {
    // With this connection as its parent, the socket is deleted together with it.
    socket_->setParent(this);
    // Bounds what a client can queue while a request is being handled; the head must fit.
    socket_->setReadBufferSize(qMax<qint64>(256 * 1024, server.options().maxHeaderBytes + 1));
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    armIdleTimer();
    // Handles any bytes the socket already holds without waiting for the next readyRead.
    process();
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::isConnected() const {
    // socket_ is null once the socket has been handed over for a WebSocket.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::process() {
    // The guard makes nested calls return at once. A handler that answers synchronously reaches
    // deliver(), which calls process() while the outer loop is still inside step(). The outer loop
    // then carries on, because step() reports progress when the answer has put the phase back to
    // Reading.
    if (processing_ || !socket_) return;
    processing_ = true;
    while (step()) {
    }
    processing_ = false;
}

// One unit of progress; false when nothing more can happen until the socket or a handler moves.
bool HttpConnection::step() {
    if (!socket_) return false;
    switch (phase_) {
    case Phase::Handling:
    case Phase::Closing:
        return false;
    case Phase::Draining: {
        // Drops at most drainLeft_ bytes. Example: drainLeft_ 1000 with 600 available skips 600
        // and leaves 400 for a later readyRead; at 0 the connection closes.
        const qint64 dropped = socket_->skip(qMin(drainLeft_, socket_->bytesAvailable()));
        if (dropped <= 0) return false;
        drainLeft_ -= dropped;
        if (drainLeft_ <= 0) closeGracefully();
        return false;
    }
    case Phase::Reading:
        break;
    }

    switch (parser_.state()) {
    case HttpRequestParser::State::Head:
        return readHead();
    case HttpRequestParser::State::Body: {
        // Reading no further than the declared body leaves any pipelined request in the socket.
        // Example: Content-Length 5 with 12 bytes available reads 5 and leaves 7.
        const qint64 n = qMin(socket_->bytesAvailable(), parser_.bodyBytesRemaining());
        if (n <= 0) return false;
        parser_.feed(socket_->read(n));
        armIdleTimer();
        parser_.advance();
        return true;
    }
    case HttpRequestParser::State::Complete:
        // True only when the handler answered at once and kept the connection open, so the loop
        // goes on to the next request.
        dispatch(parser_.takeRequest());
        return phase_ == Phase::Reading;
    // readHead() moves the parser out of HeadReady in the same call through acceptBody(), and a
    // Failed parse has already been answered by refuse().
    case HttpRequestParser::State::HeadReady:
    case HttpRequestParser::State::Failed:
        return false;
    }
    return false;
}

bool HttpConnection::readHead() {
    const qint64 available = socket_->bytesAvailable();
    // The window stops one byte past the head limit, so an oversized head reaches the parser and
    // fails with 431 rather than waiting for more. The whole window is peeked each time, but only
    // the bytes after peeked_ are fed. Example: with 100 bytes available and then 250, the second
    // call feeds bytes 100 to 249.
    const qint64 window = qMin<qint64>(available, server_.options().maxHeaderBytes + 1);
    if (window <= peeked_) return false;
    const QByteArray bytes = socket_->peek(window);
    parser_.feed(QByteArrayView(bytes).sliced(peeked_));
    peeked_ = bytes.size();

    const auto state = parser_.advance();
    if (state == HttpRequestParser::State::Failed) {
        refuse(nullptr, parser_.error().status, parser_.error().message);
        return false;
    }
    if (state != HttpRequestParser::State::HeadReady) return false;

    // Whatever was peeked beyond the head is still in the socket.
    parser_.takeBuffered();
    // Nothing has been read from the socket yet; after the skip below, the next peek starts at
    // offset 0.
    peeked_ = 0;
    const HttpRequestHead head = parser_.head();

    if (head.isWebSocketUpgrade() && server_.hasWebSocketRoute(head.path)) {
        if (const auto error = checkWebSocketHandshake(head)) {
            socket_->skip(parser_.headLength());
            refuse(&head, error->status, error->message);
            return false;
        }
        HttpRequest handshake;
        static_cast<HttpRequestHead&>(handshake) = head;
        handshake.peerAddress = socket_->peerAddress();
        handshake.peerPort = socket_->peerPort();
        // A refusal from the gate is answered, all remaining input is dropped and the connection
        // is closed.
        if (std::optional<HttpResponse> refusal = server_.gateWebSocket(handshake)) {
            socket_->skip(parser_.headLength());
            write(&head, std::move(*refusal), true);
            socket_->skip(socket_->bytesAvailable());
            closeGracefully();
            return false;
        }
        // With socket_ cleared, every later call sees no socket, and disconnecting stops readyRead
        // and disconnected from reaching this object. The head is still unread in the socket for
        // its new owner. Closing makes step() return false until deletion.
        QTcpSocket* socket = std::exchange(socket_, nullptr);
        socket->disconnect(this);
        idle_->stop();
        phase_ = Phase::Closing;
        server_.handOver(socket, handshake);
        deleteLater();
        return false;
    }

    // headLength() includes leading blank lines, so exactly the head's bytes leave the socket.
    socket_->skip(parser_.headLength());
    const HttpRouter::Match match = server_.router_.match(head.method, head.path);
    // A route's own body limit overrides the server's; a request that matches no route uses the
    // server's limit.
    const qint64 limit = match.route && match.route->options.maxBodyBytes ? *match.route->options.maxBodyBytes
                                                                         : server_.options().maxBodyBytes;
    if (parser_.acceptBody(limit) == HttpRequestParser::State::Failed) {
        refuse(&head, parser_.error().status, parser_.error().message);
        return false;
    }
    // Sent only while a body is still expected: a zero-length body has already made the parser
    // Complete.
    if (head.expectsContinue && parser_.state() == HttpRequestParser::State::Body) {
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return true;
}

void HttpConnection::dispatch(HttpRequest request) {
    request.peerAddress = socket_->peerAddress();
    request.peerPort = socket_->peerPort();
    // current_ keeps the head for the answer: keep-alive, the response filter and HEAD handling.
    current_ = request;
    ++sequence_;
    phase_ = Phase::Handling;
    idle_->stop();

    const HttpRouter::Match match = server_.router_.match(request.method, request.path);
    if (!match.route) {
        // 404 when the path matches no route, 405 when it matches under other methods. Example:
        // allowed GET and POST gives "Allow: GET, POST".
        HttpResponse response = HttpResponse::error(match.allowed.isEmpty() ? 404 : 405,
                                                    match.allowed.isEmpty() ? "no such path" : "method not allowed");
        if (!match.allowed.isEmpty()) response.headers.set("Allow", match.allowed.join(", "));
        deliver(sequence_, std::move(response));
        return;
    }
    // A copy: the handler may add routes while it runs.
    const HttpHandler handler = match.route->handler;
    HttpResponder responder = HttpResponder::create(this, sequence_);
    handler(request, responder);
}

void HttpConnection::deliver(quint64 sequence, HttpResponse response) {
    // A second answer to the same request, or an answer to an earlier one, is dropped: the phase
    // has left Handling or sequence_ has moved on.
    if (!socket_ || phase_ != Phase::Handling || sequence != sequence_) return;
    // Closes when the request did not keep alive or when the response itself asks for close.
    const bool close = !current_.keepAlive || response.headers.hasToken("connection", "close");
    write(&current_, std::move(response), close);
    if (close) {
        closeGracefully();
        return;
    }
    phase_ = Phase::Reading;
    armIdleTimer();
    // Picks up a pipelined request already waiting in the socket; inside a synchronous handler,
    // the guard in process() leaves that to the loop already running.
    process();
}

void HttpConnection::write(const HttpRequestHead* head, HttpResponse response, bool close) {
    // A refusal of a head that could not be parsed passes no head and skips the filter.
    if (head && server_.filter_) server_.filter_(*head, response);
    HttpWireOptions wire;
    wire.nowMs = server_.clock_.wallMs();
    wire.close = close;
    wire.omitBody = head && head->method == "HEAD";
    socket_->write(serializeHttpResponse(response, wire));
}

// Answers an unreadable or refused request and ends the connection: what follows on it cannot be
// framed. A refused body is read and dropped first (up to a bound), so the client is not reset
// before it reads the answer.
void HttpConnection::refuse(const HttpRequestHead* head, int status, const QByteArray& message) {
    HttpResponse response = HttpResponse::error(status, message);
    if (status == 426) response.headers.set("Sec-WebSocket-Version", "13");
    write(head, std::move(response), true);
    const qint64 declared = head ? head->contentLength : 0;
    // Draining applies only to a 413 with a known head, no Expect (that client waits for 100
    // Continue and sends no body) and a body within maxDrainBytes. Example: with maxDrainBytes at
    // 1 MiB, Content-Length 200000 is drained, while 5 MiB drops what is buffered and closes.
    if (status == 413 && head && !head->expectsContinue && declared <= server_.options().maxDrainBytes) {
        if (declared <= 0) {
            closeGracefully();
            return;
        }
        phase_ = Phase::Draining;
        drainLeft_ = declared;
        armIdleTimer();
        // Queued because process() is running here and a direct call would stop at its guard; the
        // queued call drains bytes already buffered without waiting for readyRead.
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
        return;
    }
    socket_->skip(socket_->bytesAvailable());
    closeGracefully();
}

void HttpConnection::closeGracefully() {
    phase_ = Phase::Closing;
    // Rearmed so that a client which never completes the close is aborted when the timer fires in
    // Closing.
    armIdleTimer();
    // Qt closes the socket only after pending writes are flushed, so the answer goes out first.
    socket_->disconnectFromHost();
}

void HttpConnection::onIdleTimeout() {
    if (!socket_) return;
    switch (phase_) {
    case Phase::Reading:
    case Phase::Draining:
        closeGracefully();
        break;
    case Phase::Closing:
        // The client does not take the last answer; give up on it.
        socket_->abort();
        deleteLater();
        break;
    case Phase::Handling:
        break;
    }
}

void HttpConnection::armIdleTimer() {
    // A timeout of 0 or less disables idle closing.
    if (server_.options().idleTimeoutMs > 0) idle_->start(server_.options().idleTimeoutMs);
}

} // namespace vl
