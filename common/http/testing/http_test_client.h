#pragma once
// A plain TCP client for driving HTTP servers byte by byte in tests, with event-loop waits
// (the server under test runs on the same thread).
#include "common/http/http_headers.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <functional>
#include <optional>

namespace vl::testing {

struct RawHttpResponse {
    int status = 0;
    QByteArray reason;
    HttpHeaders headers;
    QByteArray body;
};

class RawHttpClient {
public:
    // Runs the event loop until `condition` holds or `timeoutMs` passed; returns the condition.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000);

    bool connectTo(quint16 port, const QHostAddress& address = QHostAddress::LocalHost);
    void send(const QByteArray& bytes);
    // One whole response, framed by Content-Length (none for 1xx, 204, 304 and answers to HEAD).
    // Empty when it does not arrive in time or the connection closes first.
    std::optional<RawHttpResponse> readResponse(bool toHead = false, int timeoutMs = 10'000);
    // True once the server has closed the connection (and every byte before that was read).
    bool waitForClose(int timeoutMs = 10'000);
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Bytes received and not yet taken by readResponse().
    QByteArray pending();

    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray buffer_;
};

} // namespace vl::testing
