/*
 * Serves automation commands over a local socket. Incoming bytes on each connection are split into
 * newline-terminated lines, and each line is parsed into a command or a parse error. The
 * executor's JSON answer goes back on the same socket as one compact line. This object owns the
 * listening server and the executor; accepted sockets are reparented to it and deleted after they
 * disconnect. answer() is the single path from a line to a reply, so it can be exercised without a
 * socket.
 */
#include "app/automation/automation_server.h"

#include "app/automation/automation_executor.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace vl {

AutomationServer::AutomationServer(QQuickWindow* window, automation::RouteAccess route, QObject* parent)
    : QObject(parent), server_(std::make_unique<QLocalServer>()),
      executor_(std::make_unique<automation::Executor>(window, std::move(route))) {
    // UserAccessOption restricts who may connect to the socket to the user running the process.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &AutomationServer::onConnection);
}

AutomationServer::~AutomationServer() = default;

bool AutomationServer::listen(const QString& socketPath) {
    // Removes a leftover server at the same path first, since a stale one would make listen()
    // fail.
    QLocalServer::removeServer(socketPath);
    if (!server_->listen(socketPath)) {
        qWarning("[automation] cannot listen: %s", qPrintable(server_->errorString()));
        return false;
    }
    return true;
}

QByteArray AutomationServer::answer(const QByteArray& line) {
    const auto parsed = automation::parseCommand(line);
    QJsonObject reply;
    if (const auto* error = std::get_if<automation::ParseError>(&parsed))
        reply = automation::errorAnswer(error->id, error->message);
    else
        reply = executor_->run(std::get<automation::Command>(parsed));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

void AutomationServer::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void AutomationServer::onReadable(QLocalSocket* socket) {
    // The guard becomes null if the socket is destroyed while a command runs, so every later use
    // of the socket is checked through it.
    QPointer<QLocalSocket> guard(socket);
    while (guard && socket->canReadLine()) {
        // The read is capped near kMaxLineBytes, so a line that comes back without its newline is
        // longer than the limit.
        QByteArray line = socket->readLine(kMaxLineBytes + 1);
        if (!line.endsWith('\n')) {
            // An over-long line: refuse it whole and resynchronise at the next newline.
            socket->write(QJsonDocument(automation::errorAnswer(QJsonValue(), QStringLiteral("line too long")))
                              .toJson(QJsonDocument::Compact) + '\n');
            // Discards the rest of the over-long line chunk by chunk and stops at the chunk that
            // ends in a newline, so the next pass starts on a fresh line.
            while (guard && socket->bytesAvailable() > 0) {
                const QByteArray rest = socket->readLine(kMaxLineBytes + 1);
                if (rest.endsWith('\n')) break;
            }
            continue;
        }
        // Drops the newline and an optional carriage return, so CRLF clients work; blank lines get
        // no reply at all.
        line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const QByteArray reply = answer(line);
        if (guard) socket->write(reply + '\n');
    }
    // No complete line is buffered, yet more than the limit is waiting, so this line can never
    // fit: it is refused and everything buffered is discarded so the buffer stops growing.
    if (guard && !socket->canReadLine() && socket->bytesAvailable() > kMaxLineBytes) {
        socket->write(QJsonDocument(automation::errorAnswer(QJsonValue(), QStringLiteral("line too long")))
                          .toJson(QJsonDocument::Compact) + '\n');
        socket->readAll();
    }
}

} // namespace vl
