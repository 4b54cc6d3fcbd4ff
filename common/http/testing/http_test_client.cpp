/*
 * Implements the blocking test helpers on top of one QTcpSocket by spinning the Qt event loop
 * until a condition holds, so that a server on the same thread keeps running while the test waits.
 * Received bytes collect in buffer_: readResponse cuts one response at a time from the front,
 * while pending and waitForClose only add to it.
 */
#include "common/http/testing/http_test_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace vl::testing {

bool RawHttpClient::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Each turn waits at most 20 ms for events, so the deadline is checked at least that often
        // even when nothing arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool RawHttpClient::connectTo(quint16 port, const QHostAddress& address) {
    socket_.connectToHost(address, port);
    return waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
}

void RawHttpClient::send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
}

QByteArray RawHttpClient::pending() {
    buffer_ += socket_.readAll();
    return buffer_;
}

std::optional<RawHttpResponse> RawHttpClient::readResponse(bool toHead, int timeoutMs) {
    std::optional<RawHttpResponse> out;
    auto complete = [&]() -> bool {
        buffer_ += socket_.readAll();
        // The head ends at the first blank line; without one the response is incomplete and the
        // wait goes on.
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        RawHttpResponse r;
        const QByteArray statusLine = lines.front().trimmed();
        const QList<QByteArray> parts = statusLine.split(' ');
        if (parts.size() < 2) return false;
        r.status = parts[1].toInt();
        // The reason is everything after the version, the status and the two spaces between them,
        // so "HTTP/1.1 404 Not Found" gives "Not Found".
        r.reason = statusLine.mid(parts[0].size() + parts[1].size() + 2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) r.headers.add(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // 1xx, 204, 304 and answers to HEAD are framed with no body, whatever Content-Length says.
        const bool noBody = toHead || (r.status >= 100 && r.status < 200) || r.status == 204 || r.status == 304;
        const qsizetype length = noBody ? 0 : r.headers.value("content-length", "0").toLongLong();
        // The buffer stays untouched until the whole body has arrived, so the next call parses the
        // same head again.
        if (buffer_.size() < end + 4 + length) return false;
        r.body = buffer_.mid(end + 4, length);
        buffer_.remove(0, end + 4 + length);
        out = std::move(r);
        return true;
    };
    waitUntil([&] { return complete() || socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    // One last try after the wait, for bytes that arrived together with the close.
    if (!out) complete();
    return out;
}

bool RawHttpClient::waitForClose(int timeoutMs) {
    const bool closed = waitUntil([&] {
        buffer_ += socket_.readAll();
        return socket_.state() == QAbstractSocket::UnconnectedState;
    }, timeoutMs);
    // Takes any bytes from the final turn so that pending() still sees them.
    buffer_ += socket_.readAll();
    return closed;
}

} // namespace vl::testing
