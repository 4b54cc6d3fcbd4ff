/*
 * Drives the application from outside over a local socket. connectTo retries until the server is
 * listening. request writes one compact JSON line carrying a fresh numeric id and reads lines
 * until one with that id arrives. The wait helpers call request every 100 ms until their condition
 * holds or their deadline passes. Every call blocks the calling thread, and settle only sleeps it.
 */
#include "app/automation/automation_client.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace vl::automation {

Client::Client() : socket_(std::make_unique<QLocalSocket>()) {}
Client::~Client() = default;

bool Client::connectTo(const QString& socketPath, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        socket_->connectToServer(socketPath);
        // Each attempt waits at most 500 ms. abort resets the socket so the next connectToServer
        // starts clean, and the 100 ms pause keeps the retries from spinning while the server is
        // still starting.
        if (socket_->waitForConnected(500)) return true;
        socket_->abort();
        QThread::msleep(100);
    }
    return false;
}

QJsonObject Client::request(QJsonObject command, int timeoutMs) {
    // Ids start at 1 and rise with each request, so a late answer to an earlier, timed-out request
    // fails the id check below and is skipped.
    const int id = nextId_++;
    command.insert(QStringLiteral("id"), id);
    socket_->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    socket_->flush();
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (socket_->canReadLine()) {
            const QJsonObject answer = QJsonDocument::fromJson(socket_->readLine()).object();
            // Lines with another id are dropped. So are unparsable lines, whose empty object gives
            // id 0.
            if (answer.value(QStringLiteral("id")).toInt() == id) return answer;
        }
        if (socket_->state() != QLocalSocket::ConnectedState)
            return {{"ok", false}, {"error", "disconnected"}};
        // Blocks for at most the time left, and for at least 1 ms.
        socket_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return {{"ok", false}, {"error", "timed out"}};
}

bool Client::waitVisible(const QString& objectName, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const auto a = request({{"cmd", "find"}, {"objectName", objectName}});
        if (a.value("found").toBool() && a.value("visible").toBool()) return true;
        QThread::msleep(100);
    }
    return false;
}

bool Client::waitPath(const QString& path, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (request({{"cmd", "route"}}).value("path").toString() == path) return true;
        QThread::msleep(100);
    }
    return false;
}

bool Client::waitHidden(const QString& objectName, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const auto a = request({{"cmd", "find"}, {"objectName", objectName}});
        // Requires "ok" so that an error answer, such as "disconnected" or "timed out", is not
        // taken to mean hidden.
        if (a.value("ok").toBool() && !(a.value("found").toBool() && a.value("visible").toBool())) return true;
        QThread::msleep(100);
    }
    return false;
}

void Client::settle(int ms) { QThread::msleep(ms); }

} // namespace vl::automation
