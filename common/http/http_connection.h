#pragma once
// One accepted TCP connection of an HttpServer: reads requests one at a time, dispatches them and
// writes the answers in order.
//
// Bytes are taken from the socket only as far as the current request reaches: the head is peeked
// until it is complete, then exactly the head and the declared body are read. Pipelined requests
// therefore wait in the socket, and an upgrade request can be handed over with its handshake unread.
#include "common/http/http_request_parser.h"
#include "common/http/http_response.h"
#include "common/timer.h"

#include <QObject>
#include <memory>

class QTcpSocket;

namespace vl {

class HttpServer;

class HttpConnection final : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`. `server` is the parent and outlives the connection.
    HttpConnection(HttpServer& server, QTcpSocket* socket);
    ~HttpConnection() override;

    // The answer for request number `sequence`; answers for any other request are ignored.
    void deliver(quint64 sequence, HttpResponse response);
    bool isConnected() const;

private:
    enum class Phase { Reading, Handling, Draining, Closing };

    void process();
    bool step();
    bool readHead();
    void dispatch(HttpRequest request);
    void write(const HttpRequestHead* head, HttpResponse response, bool close);
    void refuse(const HttpRequestHead* head, int status, const QByteArray& message);
    void closeGracefully();
    void onIdleTimeout();
    void armIdleTimer();

    HttpServer& server_;
    QTcpSocket* socket_;
    HttpRequestParser parser_;
    qsizetype peeked_ = 0;
    Phase phase_ = Phase::Reading;
    quint64 sequence_ = 0;
    HttpRequestHead current_;
    bool processing_ = false;
    qint64 drainLeft_ = 0;
    std::unique_ptr<Timer> idle_;
};

} // namespace vl
