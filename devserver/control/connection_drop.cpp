#include "devserver/control/connection_drop.h"

#include <QTcpSocket>

namespace vl::devserver {

bool dropConnection(QObject& server, const HttpRequest& request, LoggedReply reply) {
    reply.noteDropped();
    // The HTTP server's connections own their sockets; the request's peer names the one it came on.
    for (QTcpSocket* socket : server.findChildren<QTcpSocket*>()) {
        if (socket->state() != QAbstractSocket::ConnectedState || socket->peerPort() != request.peerPort ||
            socket->peerAddress() != request.peerAddress) {
            continue;
        }
        QObject::connect(socket, &QObject::destroyed, [keep = std::move(reply)] { Q_UNUSED(keep); });
        socket->abort();
        return true;
    }
    return false;
}

} // namespace vl::devserver
