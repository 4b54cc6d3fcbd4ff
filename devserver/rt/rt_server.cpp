/*
 * Runs the control channel's WebSocket server. accept checks each handshake (refusal window,
 * subprotocol, bearer token, authenticate hook) and either closes the socket at once or registers
 * a Connection under a fresh id. received handles watch, unwatch, ping and bye; watching a hosted
 * session arms a silence timer whose expiry closes the connection and calls hostLost. The notify
 * methods fan notices out to matching connections, close starts a closing handshake with an abort
 * after a grace period, and forget drops a connection once its socket disconnects. Each open,
 * close and frame is appended to a bounded log that RtTestControl reads.
 */
#include "devserver/rt/rt_server.h"

#include "devserver/rt/rt_handshake.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>

namespace vl::rt::server {
namespace {

// A socket that does not finish a closing handshake in this time is aborted.
constexpr int kCloseGraceMs = 3'000;

// Leaves the socket to the event loop for deletion instead of deleting it at once, so destroying a
// Connection from inside one of its socket's signals does not delete the emitting object.
struct LaterDeleter {
    void operator()(QWebSocket* ws) const {
        if (ws) ws->deleteLater();
    }
};

} // namespace

// One accepted socket with its authenticated account, watched sessions, declared capabilities and
// hosted sessions. The silence timer runs only while hostSessions is non-empty. closing is set
// once the server starts closing the socket, and it blocks further sends.
struct RtServer::Connection {
    quint64 id = 0;
    std::unique_ptr<QWebSocket, LaterDeleter> socket;
    AccountInfo account;
    QSet<QString> watched;
    QSet<QString> caps;
    QSet<QString> hostSessions;
    std::unique_ptr<Timer> silence;
    bool bye = false;
    bool closing = false;
};

RtServer::RtServer(RtServerHooks hooks, TimerFactory& timers, const Clock& clock, RtServerOptions options,
                   QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), timers_(timers), clock_(clock), options_(options),
      control_(std::make_unique<RtTestControl>(*this)) {}

// Each socket is detached from this object before it is aborted, so the disconnected handlers do
// not run on a server that is being destroyed.
RtServer::~RtServer() {
    for (auto& [id, c] : connections_) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
}

void RtServer::mount(HttpServer& http, const QByteArray& path) {
    http.webSocketRoute(path, handler(), {QString::fromLatin1(kRtSubprotocol)});
}

// The handler holds only a QPointer, so a handshake that completes after the server is gone just
// destroys its socket.
WebSocketHandler RtServer::handler() {
    QPointer<RtServer> self(this);
    return [self](std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
        if (self) self->accept(std::move(socket), handshake);
    };
}

void RtServer::accept(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
    const quint64 id = nextId_++;
    // The socket leaves its unique_ptr here. From now on it is owned by a Connection or, after an
    // early close, deletes itself on disconnect.
    QWebSocket* ws = socket.release();
    ws->setParent(nullptr); // owned here from now on
    log(FrameLogEntry::Kind::Open, id, {}, {});
    // While a test has asked to refuse connections, each new socket is closed with TRY_AGAIN_LATER
    // before any other check.
    if (clock_.monotonicMs() < refuseUntilMs_) {
        closeSocket(ws, id, {}, kCloseTryLater, QStringLiteral("TRY_AGAIN_LATER"));
        return;
    }
    if (ws->subprotocol() != QLatin1String(kRtSubprotocol)) {
        closeSocket(ws, id, {}, int(QWebSocketProtocol::CloseCodeProtocolError), QStringLiteral("velinora.rt.v1 required"));
        return;
    }
    const std::optional<QString> token = bearerToken(handshake.headers);
    if (!token) {
        closeSocket(ws, id, {}, kCloseSessionInvalid, QStringLiteral("UNAUTHENTICATED"));
        return;
    }
    // Without an authenticate hook, every token is refused. The refusal hook may name the reason,
    // which defaults to SESSION_EXPIRED.
    const std::optional<AccountInfo> account = hooks_.authenticate ? hooks_.authenticate(*token) : std::nullopt;
    if (!account) {
        QString reason = hooks_.refusal ? hooks_.refusal(*token) : QString();
        if (reason.isEmpty()) reason = QStringLiteral("SESSION_EXPIRED");
        closeSocket(ws, id, {}, kCloseSessionInvalid, reason);
        return;
    }

    auto c = std::make_unique<Connection>();
    c->id = id;
    c->socket.reset(ws);
    c->account = *account;
    c->silence = timers_.create([this, id] { hostSilent(id); });
    ws->setMaxAllowedIncomingMessageSize(quint64(options_.maxFrameBytes));
    ws->setMaxAllowedIncomingFrameSize(quint64(options_.maxFrameBytes));
    // Each socket handler looks the connection up by id again, since it may already have been
    // forgotten.
    connect(ws, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) {
        const auto it = connections_.find(id);
        if (it != connections_.end()) received(*it->second, text);
    });
    connect(ws, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray&) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) return;
        log(FrameLogEntry::Kind::In, id, it->second->account.accountId, QStringLiteral("<binary>"));
        close(*it->second, int(QWebSocketProtocol::CloseCodeDatatypeNotSupported), QStringLiteral("text frames only"));
    });
    connect(ws, &QWebSocket::disconnected, this, [this, id] {
        const auto it = connections_.find(id);
        if (it == connections_.end()) return;
        Connection& conn = *it->second;
        // A close the server started was already logged in close, so only a close from the client
        // is logged here, with the client's code and reason.
        if (!conn.closing)
            log(FrameLogEntry::Kind::Close, id, conn.account.accountId, conn.socket->closeReason(),
                int(conn.socket->closeCode()));
        forget(id);
    });
    Connection& conn = *c;
    connections_.emplace(id, std::move(c));
    // The first frame of each accepted connection reports the current bus health.
    send(conn, {{QStringLiteral("type"), QStringLiteral("bus.status")}, {QStringLiteral("ok"), busOk_}});
}

void RtServer::received(Connection& c, const QString& text) {
    log(FrameLogEntry::Kind::In, c.id, c.account.accountId, text);
    // Any frame from a host, even a malformed one, restarts the silence timer.
    if (!c.hostSessions.isEmpty()) c.silence->start(options_.hostSilenceMs);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    const QJsonObject frame = document.object();
    const QString type = frame.value(QLatin1String("type")).toString();
    // A frame that is not valid JSON, is not an object or has no string type gets BAD_FRAME, and
    // the connection stays open.
    if (error.error != QJsonParseError::NoError || !document.isObject() || type.isEmpty()) {
        send(c, {{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("code"), QStringLiteral("BAD_FRAME")}});
        return;
    }
    const QJsonValue session = frame.value(QLatin1String("session_id"));
    if (type == QLatin1String("watch") || type == QLatin1String("unwatch")) {
        if (!session.isString() || session.toString().isEmpty()) {
            send(c, {{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("code"), QStringLiteral("BAD_FRAME")}});
            return;
        }
        if (type == QLatin1String("watch")) {
            // Capabilities accumulate: each watch adds its string caps, and nothing removes them.
            for (const QJsonValue& cap : frame.value(QLatin1String("caps")).toArray())
                if (cap.isString()) c.caps.insert(cap.toString());
            watch(c, session.toString());
        } else {
            unwatch(c, session.toString());
        }
    } else if (type == QLatin1String("ping")) {
        send(c, {{QStringLiteral("type"), QStringLiteral("pong")}, {QStringLiteral("bus_ok"), busOk_}});
    } else if (type == QLatin1String("bye")) {
        c.bye = true;
    } else {
        send(c, {{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("code"), QStringLiteral("UNKNOWN_TYPE")}});
    }
}

void RtServer::watch(Connection& c, const QString& sessionId) {
    // Without a mayWatch hook, every session may be watched. A refused watch changes nothing and
    // names the session in its FORBIDDEN error.
    if (hooks_.mayWatch && !hooks_.mayWatch(c.account, sessionId)) {
        send(c, {{QStringLiteral("type"), QStringLiteral("error")},
                 {QStringLiteral("code"), QStringLiteral("FORBIDDEN")},
                 {QStringLiteral("session_id"), sessionId}});
        return;
    }
    c.watched.insert(sessionId);
    send(c, {{QStringLiteral("type"), QStringLiteral("watching")}, {QStringLiteral("session_id"), sessionId}});
    updateHost(c);
}

void RtServer::unwatch(Connection& c, const QString& sessionId) {
    c.watched.remove(sessionId);
    updateHost(c);
}

void RtServer::updateHost(Connection& c) {
    // Host state is recomputed over all watched sessions. The timer starts only on the change from
    // no hosted session to some, so a second hosted session does not restart it, and losing the
    // last one stops it.
    const bool wasHost = !c.hostSessions.isEmpty();
    c.hostSessions.clear();
    if (hooks_.isHost) {
        for (const QString& s : std::as_const(c.watched))
            if (hooks_.isHost(c.account, s)) c.hostSessions.insert(s);
    }
    if (c.hostSessions.isEmpty()) {
        c.silence->stop();
    } else if (!wasHost) {
        c.silence->start(options_.hostSilenceMs);
    }
}

void RtServer::refreshHosts() {
    for (auto& [id, c] : connections_) updateHost(*c);
}

void RtServer::hostSilent(quint64 id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    const AccountInfo account = c.account;
    // The account and the sessions are copied before close, so the hostLost calls do not read
    // through the Connection.
    const QSet<QString> sessions = c.hostSessions;
    close(c, kCloseHostSilent, QStringLiteral("HOST_SILENT"));
    if (hooks_.hostLost)
        for (const QString& s : sessions) hooks_.hostLost(account, s);
}

double RtServer::notify(const QString& sessionId, QJsonObject notice) {
    // The version stamped for the session is returned whether or not any connection watches it.
    const double version = versions_.stamp(sessionId, notice);
    // Only chat.message notices are split: the copy is renamed chat.posted and loses its "message"
    // field, while every other type goes out unchanged.
    const bool content = notice.value(QLatin1String("type")).toString() == QLatin1String("chat.message");
    QJsonObject announcement;
    if (content) {
        // Connections that did not declare the capability get the announcement without content.
        announcement = notice;
        announcement.insert(QStringLiteral("type"), QStringLiteral("chat.posted"));
        announcement.remove(QStringLiteral("message"));
    }
    // Ids are collected first and each is looked up again before sending, so a connection
    // forgotten during the loop is skipped.
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_)
        if (c->watched.contains(sessionId)) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        send(c, content && !c.caps.contains(QStringLiteral("chat.message")) ? announcement : notice);
    }
    return version;
}

void RtServer::notifyAccount(const QString& accountId, QJsonObject notice) {
    // A notice to an account or a sign-in is stamped only when it carries a session_id. It goes to
    // each matching connection whatever that connection watches.
    const QString sessionId = notice.value(QLatin1String("session_id")).toString();
    if (!sessionId.isEmpty()) versions_.stamp(sessionId, notice);
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_)
        if (c->account.accountId == accountId) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        if (it != connections_.end()) send(*it->second, notice);
    }
}

void RtServer::notifySignIn(const QString& sessionKey, QJsonObject notice) {
    const QString sessionId = notice.value(QLatin1String("session_id")).toString();
    if (!sessionId.isEmpty()) versions_.stamp(sessionId, notice);
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_)
        if (c->account.sessionKey == sessionKey) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        if (it != connections_.end()) send(*it->second, notice);
    }
}

void RtServer::revokeAccount(const QString& accountId, const QString& reason) {
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_)
        if (c->account.accountId == accountId) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        // The close reason is the prefix followed by the lower-cased reason, for example
        // SESSION_ENDED becomes SESSION_REVOKED:session_ended.
        if (it != connections_.end())
            close(*it->second, kCloseSessionInvalid, QStringLiteral("SESSION_REVOKED:") + reason.toLower());
    }
}

void RtServer::revokeSession(const QString& sessionKey, const QString& reason) {
    // An empty session key matches nothing, so connections without a sign-in key are never revoked
    // here.
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_)
        if (!sessionKey.isEmpty() && c->account.sessionKey == sessionKey) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        if (it != connections_.end())
            close(*it->second, kCloseSessionInvalid, QStringLiteral("SESSION_REVOKED:") + reason.toLower());
    }
}

void RtServer::setBusHealthy(bool ok) {
    // Only a change of health is broadcast; setting the same value again sends nothing.
    if (busOk_ == ok) return;
    busOk_ = ok;
    std::vector<quint64> ids;
    for (const auto& [id, c] : connections_) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = connections_.find(id);
        if (it != connections_.end())
            send(*it->second, {{QStringLiteral("type"), QStringLiteral("bus.status")}, {QStringLiteral("ok"), ok}});
    }
}

QStringList RtServer::watchers(const QString& sessionId) const {
    QStringList accounts;
    for (const auto& [id, c] : connections_)
        if (c->watched.contains(sessionId)) accounts << c->account.accountId;
    return accounts;
}

void RtServer::send(Connection& c, const QJsonObject& message) {
    sendText(c, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RtServer::sendText(Connection& c, const QString& text) {
    // Frames to a closing or disconnected socket are dropped without being logged.
    if (c.closing || c.socket->state() != QAbstractSocket::ConnectedState) return;
    log(FrameLogEntry::Kind::Out, c.id, c.account.accountId, text);
    c.socket->sendTextMessage(text);
}

void RtServer::close(Connection& c, int code, const QString& reason) {
    // Closing twice does nothing. The grace timer is parented to the socket, so it dies with it;
    // if the peer never completes the handshake, abort forces the disconnect that forgets the
    // connection.
    if (c.closing) return;
    c.closing = true;
    c.silence->stop();
    log(FrameLogEntry::Kind::Close, c.id, c.account.accountId, reason, code);
    // log has just appended this entry, so back() is the close record, marked as started by the
    // server.
    log_.back().byServer = true;
    QWebSocket* ws = c.socket.get();
    ws->close(QWebSocketProtocol::CloseCode(code), reason);
    QTimer::singleShot(kCloseGraceMs, ws, [ws] { ws->abort(); });
}

void RtServer::closeSocket(QWebSocket* ws, quint64 id, const QString& accountId, int code, const QString& reason) {
    log(FrameLogEntry::Kind::Close, id, accountId, reason, code);
    log_.back().byServer = true;
    // A socket refused during accept has no Connection, so it deletes itself once disconnected.
    connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    ws->close(QWebSocketProtocol::CloseCode(code), reason);
    QTimer::singleShot(kCloseGraceMs, ws, [ws] { ws->abort(); });
}

void RtServer::forget(quint64 id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // The Connection is moved out and erased before cleanup. Its socket is deleted later through
    // LaterDeleter when c goes out of scope.
    std::unique_ptr<Connection> c = std::move(it->second);
    connections_.erase(it);
    c->silence->stop();
    c->socket->disconnect(this);
}

void RtServer::log(FrameLogEntry::Kind kind, quint64 id, const QString& accountId, const QString& text, int code) {
    // A logLimit of zero or less keeps every entry. Otherwise the oldest entry is dropped to make
    // room, and each entry gets the next sequence number.
    if (options_.logLimit > 0 && int(log_.size()) >= options_.logLimit) log_.erase(log_.begin());
    log_.push_back({clock_.monotonicMs(), id, accountId, kind, text, code, false, ++lastSeq_});
}

void RtTestControl::injectRaw(const QString& text) {
    std::vector<quint64> ids;
    for (const auto& [id, c] : server_.connections_) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = server_.connections_.find(id);
        if (it != server_.connections_.end()) server_.sendText(*it->second, text);
    }
}

void RtTestControl::refuseConnectionsFor(qint64 ms) {
    // A positive duration refuses connections until that monotonic time; zero or a negative value
    // stops refusing at once.
    server_.refuseUntilMs_ = ms > 0 ? server_.clock_.monotonicMs() + ms : 0;
}

qint64 RtTestControl::refusingForMs() const {
    return std::max<qint64>(0, server_.refuseUntilMs_ - server_.clock_.monotonicMs());
}

int RtTestControl::closeAll(int code, const QString& reason) {
    std::vector<quint64> ids;
    for (const auto& [id, c] : server_.connections_)
        if (!c->closing) ids.push_back(id);
    int closed = 0;
    for (quint64 id : ids) {
        const auto it = server_.connections_.find(id);
        if (it == server_.connections_.end()) continue;
        server_.close(*it->second, code, reason);
        ++closed;
    }
    return closed;
}

int RtTestControl::closeAccount(const QString& accountId, int code, const QString& reason) {
    std::vector<quint64> ids;
    for (const auto& [id, c] : server_.connections_)
        if (c->account.accountId == accountId && !c->closing) ids.push_back(id);
    int closed = 0;
    for (quint64 id : ids) {
        const auto it = server_.connections_.find(id);
        if (it == server_.connections_.end()) continue;
        server_.close(*it->second, code, reason);
        ++closed;
    }
    return closed;
}

void RtTestControl::dropAll() {
    std::vector<quint64> ids;
    for (const auto& [id, c] : server_.connections_) ids.push_back(id);
    for (quint64 id : ids) {
        const auto it = server_.connections_.find(id);
        if (it == server_.connections_.end()) continue;
        // Logged as code 1006, a close without a closing handshake, and marked as done by the
        // server.
        server_.log(FrameLogEntry::Kind::Close, id, it->second->account.accountId, QStringLiteral("dropped"), 1006);
        server_.log_.back().byServer = true;
        QWebSocket* ws = it->second->socket.get();
        // closing is set before abort so that the disconnected handler logs no second close. The
        // forget that follows does nothing if that handler already forgot the connection.
        it->second->closing = true;
        ws->abort(); // emits disconnected: the connection is forgotten
        server_.forget(id);
    }
}

QStringList RtTestControl::receivedTypes() const {
    QStringList types;
    for (const FrameLogEntry& e : server_.log_) {
        if (e.kind != FrameLogEntry::Kind::In) continue;
        // Each logged incoming frame gives its type, or an empty string when its text is not a
        // JSON object with a string type, such as the binary placeholder.
        types << QJsonDocument::fromJson(e.text.toUtf8()).object().value(QLatin1String("type")).toString();
    }
    return types;
}

} // namespace vl::rt::server
