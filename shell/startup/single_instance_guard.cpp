/*
 * Keeps one running instance per key and user. The first process to lock a file in the runtime
 * folder listens on a local socket. Each later launch sends that process one newline-ended JSON
 * message with its arguments and working directory, then waits briefly for a reply. acquire()
 * alternates between trying the lock and trying the hand-over until its deadline. On the primary
 * side, startServer(), onConnection() and onReadable() serve clients on the event loop and emit
 * secondInstance for each valid message. The lock and the server are owned together, and release()
 * drops both, the server first.
 */
#include "shell/startup/single_instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vl::shell {
namespace {

// The primary writes this after accepting a message; the sender only waits for a full line and
// never checks its content.
constexpr char kAck[] = "ok\n";
// Pause between rounds of lock and connect attempts in acquire(), clipped to the time left.
constexpr int kRetryPauseMs = 20;

// Clamped at zero, so an expired deadline never yields a negative wait.
int remainingMs(const QDeadlineTimer& deadline) {
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString key, QString directory, QObject* parent)
    : QObject(parent), key_(std::move(key)), directory_(std::move(directory)) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

QString SingleInstanceGuard::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::instanceName(const QString& key, const QString& userKey) {
    return key + u'-' + userKey;
}

// On Unix, the numeric uid. Elsewhere, USERNAME with everything but letters, digits, underscore
// and hyphen removed, since it becomes part of a file name; "user" is used when nothing is left.
QString SingleInstanceGuard::currentUserKey() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    user.removeIf([](QChar c) { return !c.isLetterOrNumber() && c != u'_' && c != u'-'; });
    return user.isEmpty() ? QStringLiteral("user") : user;
#endif
}

QString SingleInstanceGuard::socketPath() const {
    return QDir(directory_).filePath(instanceName(key_, currentUserKey()) + QStringLiteral(".sock"));
}

QString SingleInstanceGuard::lockPath() const {
    return QDir(directory_).filePath(instanceName(key_, currentUserKey()) + QStringLiteral(".lock"));
}

// The JSON writer escapes newlines inside strings, so the only raw newline is the trailing one
// that ends the message.
QByteArray SingleInstanceGuard::encodeHandOver(const HandOver& handOver) {
    const QJsonObject message{{QStringLiteral("args"), QJsonArray::fromStringList(handOver.arguments)},
                              {QStringLiteral("cwd"), handOver.workingDirectory}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<HandOver> SingleInstanceGuard::decodeHandOver(const QByteArray& line) {
    // The size is checked before parsing, with the same limit that onReadable applies to its
    // buffer.
    if (line.size() > kMaxMessageBytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue args = o.value(QStringLiteral("args"));
    const QJsonValue cwd = o.value(QStringLiteral("cwd"));
    // Both fields are required. An empty args array is accepted, but any non-string element
    // rejects the whole message.
    if (!args.isArray() || !cwd.isString()) return std::nullopt;
    HandOver handOver;
    handOver.workingDirectory = cwd.toString();
    for (const QJsonValue& a : args.toArray()) {
        if (!a.isString()) return std::nullopt;
        handOver.arguments.append(a.toString());
    }
    return handOver;
}

SingleInstanceGuard::Role SingleInstanceGuard::acquire(const QStringList& arguments, const QString& workingDirectory,
                                                       int timeoutMs) {
    // Drops any lock or server left from an earlier call, so acquire() can be called again.
    release();
    if (directory_.isEmpty()) {
        qWarning("[shell] no private runtime folder: running without the single-instance guard");
        return Role::Unguarded;
    }
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeoutMs);
    const HandOver handOver{arguments, workingDirectory};
    for (;;) {
        // A zero wait, because contention is handled by this loop, which alternates with hand-over
        // attempts.
        if (lock_->tryLock(0)) {
            startServer();
            return Role::Primary;
        }
        // Any failure other than contention means no lock can be had here, so the process runs
        // unguarded.
        if (lock_->error() != QLockFile::LockFailedError) {
            qWarning("[shell] the single-instance lock cannot be taken: running without the guard");
            lock_.reset();
            return Role::Unguarded;
        }
        // Another instance holds the lock; it listens as soon as it has taken it.
        if (sendHandOver(handOver, remainingMs(deadline))) {
            lock_.reset();
            return Role::HandedOver;
        }
        // Checked only after a send attempt, so at least one hand-over is tried even with a zero
        // timeout.
        if (deadline.hasExpired()) break;
        QThread::msleep(qMin(kRetryPauseMs, remainingMs(deadline)));
    }
    lock_.reset();
    // Reached when the lock stayed held and no hand-over got through before the deadline, for
    // example when the holder never listens.
    return Role::Unreachable;
}

bool SingleInstanceGuard::sendHandOver(const HandOver& handOver, int timeoutMs) {
    // At least 1 ms, so a spent budget still allows one quick attempt instead of a zero wait.
    const QDeadlineTimer deadline(qMax(1, timeoutMs));
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(qMax(1, remainingMs(deadline)))) return false;
    socket.write(encodeHandOver(handOver));
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!socket.waitForBytesWritten(qMax(1, remainingMs(deadline)))) break;
    // Unwritten bytes mean the message may not have reached the primary, so this counts as a
    // failure and acquire() retries.
    if (socket.bytesToWrite() > 0) return false;
    // The message is in the running instance's socket; its acknowledgement is waited for while
    // time remains, but the message is read even if this process has gone by then.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(qMax(1, remainingMs(deadline)));
    // A missing acknowledgement still counts as success, so a slow primary never gets the same
    // message twice.
    return true;
}

bool SingleInstanceGuard::startServer() {
    server_ = std::make_unique<QLocalServer>();
    // Restricts the socket to the current user, which the SocketIsUserOnly test checks on the
    // file's permissions.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file here is a leftover of a crashed instance.
    QLocalServer::removeServer(socketPath());
    if (!server_->listen(socketPath())) {
        qWarning("[shell] the single-instance socket cannot listen: %s", qPrintable(server_->errorString()));
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    return true;
}

void SingleInstanceGuard::onConnection() {
    // Drains every queued connection. Each one gets its own read handler, deletion on disconnect
    // and a hard time limit.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer dies with a socket deleted earlier.
        // Otherwise, a client that stalls is cut off after kConnectionTimeoutMs.
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Data that was already buffered before the handler was connected would otherwise wait for
        // further input.
        if (socket->bytesAvailable() > 0) onReadable(socket);
    }
}

void SingleInstanceGuard::onReadable(QLocalSocket* socket) {
    // Without a full line, keep waiting, unless the buffer already exceeds the limit; then the
    // client sending an endless line is dropped.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    // The cap bounds a single read, and chopped(1) drops the trailing newline before decoding.
    const QByteArray line = socket->readLine(kMaxMessageBytes + 1).chopped(1);
    // One message per connection.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const std::optional<HandOver> handOver = decodeHandOver(line);
    if (!handOver) {
        // A bad message gets no reply. Aborting lets the sender see the connection drop, which the
        // MalformedMessagesAreDropped test waits for.
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(kAck);
    // The socket waits until the queued acknowledgement is written before closing; the
    // disconnected connection then deletes it.
    socket->disconnectFromServer();
    emit secondInstance(handOver->arguments, handOver->workingDirectory);
}

void SingleInstanceGuard::release() {
    if (server_) {
        // Closing the server removes its socket file, and unlocking removes the lock file; the
        // release test checks that both are gone.
        server_->close();
        server_.reset();
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

// True only while this object holds the lock. The HandedOver, Unreachable and Unguarded paths all
// leave lock_ empty.
bool SingleInstanceGuard::isPrimary() const {
    return lock_ && lock_->isLocked();
}

} // namespace vl::shell
