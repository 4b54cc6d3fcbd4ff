/*
 * Accepts connections on a localhost port and buffers each connection's bytes until a whole
 * request, head plus Content-Length body, has arrived. It then records the head and writes
 * whatever the script returns for that request's index.
 */
#include "app/api/testing/scripted_http_peer.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <memory>

namespace vl::api::testing {

ScriptedHttpPeer::ScriptedHttpPeer(Script script) : script_(std::move(script)) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection on each signal, counting each one.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            serve(socket);
        }
    });
}

QUrl ScriptedHttpPeer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

QByteArray ScriptedHttpPeer::answer(int status, const QByteArray& body, const QByteArray& extraFields) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extraFields + "\r\n" + body;
}

void ScriptedHttpPeer::serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda so that partial requests survive between readyRead calls.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        // Loops so that several requests arriving in one read are each answered.
        for (;;) {
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer->left(end);
            static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)\\s*$"));
            const auto m = length.match(QString::fromLatin1(head));
            // No Content-Length means no body.
            const qsizetype bodySize = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            // Waits for the full request: a 40-byte head and a 10-byte body need 54 buffered
            // bytes, counting the four of the blank line.
            if (buffer->size() < end + 4 + bodySize) return;
            buffer->remove(0, end + 4 + bodySize);
            heads_.append(head);
            const QByteArray out = script_(int(heads_.size()) - 1, head);
            if (out.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(out);
        }
    });
}

} // namespace vl::api::testing
