#pragma once
// The control channel of the local school (`/edu/ws`, subprotocol "velinora.rt.v1"): authenticates
// the "bearer.<token>" subprotocol (never echoed), answers `watch` with `watching` and `ping` with
// `pong`, reports bus health, numbers each session's notices and routes them to the connections
// watching the session, and closes a host connection that stays silent.
#include "common/clock.h"
#include "common/http/http_server.h"
#include "common/timer.h"
#include "devserver/rt/session_versions.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace vl::rt::server {

inline constexpr char kRtPath[] = "/edu/ws";
inline constexpr char kRtSubprotocol[] = "velinora.rt.v1";

// Close codes of the server.
inline constexpr int kCloseSessionInvalid = 4401; // with "SESSION_REVOKED:<reason>", "SESSION_EXPIRED", "UNAUTHENTICATED"
inline constexpr int kCloseHostSilent = 4408;     // a host connection stayed silent too long
inline constexpr int kCloseTryLater = 4503;       // connections refused for a while (test control)

// Who a connection belongs to. `sessionKey` names the sign-in session (never the token itself).
struct AccountInfo {
    QString accountId;
    QString sessionKey;
};

struct RtServerHooks {
    // Validates a bearer token; no value refuses the connection with 4401.
    std::function<std::optional<AccountInfo>(const QString& token)> authenticate;
    // The 4401 close text for a refused token ("SESSION_REVOKED:password_reset", "SESSION_EXPIRED").
    // Default: "SESSION_EXPIRED".
    std::function<QString(const QString& token)> refusal;
    // True when the account is the session's host (main-teacher role and holding the class).
    // Default: nobody is a host.
    std::function<bool(const AccountInfo& account, const QString& sessionId)> isHost;
    // Whether the account may watch the session. Default: yes.
    std::function<bool(const AccountInfo& account, const QString& sessionId)> mayWatch;
    // A silent host connection was closed (the school marks the host lost).
    std::function<void(const AccountInfo& account, const QString& sessionId)> hostLost;
};

struct RtServerOptions {
    qint64 hostSilenceMs = 5'000;
    qsizetype maxFrameBytes = 16 * 1024;
    // Frames kept in the log (oldest dropped first).
    int logLimit = 10'000;
};

struct FrameLogEntry {
    enum class Kind { Open, In, Out, Close };
    qint64 atMs = 0; // monotonic
    quint64 connection = 0;
    QString accountId;
    Kind kind = Kind::In;
    QString text;    // the frame (In, Out) or the close reason (Close)
    int code = 0;    // close code (Close)
    bool byServer = false; // Close: the server closed (else the client or the network did)
    quint64 seq = 0;       // grows by one per entry over the server's life (clearing does not reset it)
};

class RtTestControl;

// Destroy it before the HttpServer it is mounted on (its sockets ride on that server's connections).
class RtServer final : public QObject {
    Q_OBJECT
public:
    RtServer(RtServerHooks hooks, TimerFactory& timers = QtTimerFactory::instance(),
             const Clock& clock = SystemClock::instance(), RtServerOptions options = {}, QObject* parent = nullptr);
    ~RtServer() override;

    // Registers the WebSocket route on `http` (path `kRtPath`, subprotocol `kRtSubprotocol`).
    void mount(HttpServer& http, const QByteArray& path = kRtPath);
    // The route handler, for servers that register it themselves with `kRtSubprotocol`.
    WebSocketHandler handler();

    // Sends `notice` to every connection watching `sessionId`, numbered; returns its version.
    double notify(const QString& sessionId, QJsonObject notice);
    // Sends `notice` to every connection of the account (targeted notices: admitted, speak.invited …),
    // numbered when it names a session.
    void notifyAccount(const QString& accountId, QJsonObject notice);
    // Sends `notice` to the connections of one sign-in session (`AccountInfo::sessionKey`), numbered
    // when it names a session.
    void notifySignIn(const QString& sessionKey, QJsonObject notice);
    // Ends the account's connections with 4401 "SESSION_REVOKED:<reason>" (reason in lower case).
    void revokeAccount(const QString& accountId, const QString& reason);
    void revokeSession(const QString& sessionKey, const QString& reason);
    // Re-evaluates host status (after the class's controller changed).
    void refreshHosts();

    void setBusHealthy(bool ok);
    bool busHealthy() const { return busOk_; }
    int connectionCount() const { return int(connections_.size()); }
    // Account ids of the connections watching `sessionId`.
    QStringList watchers(const QString& sessionId) const;
    double version(const QString& sessionId) const { return versions_.current(sessionId); }

    RtTestControl& testControl() { return *control_; }
    const RtTestControl& testControl() const { return *control_; }

private:
    friend class RtTestControl;
    struct Connection;

    void accept(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake);
    void received(Connection& c, const QString& text);
    void watch(Connection& c, const QString& sessionId);
    void unwatch(Connection& c, const QString& sessionId);
    void updateHost(Connection& c);
    void hostSilent(quint64 id);
    void send(Connection& c, const QJsonObject& message);
    void sendText(Connection& c, const QString& text);
    void close(Connection& c, int code, const QString& reason);
    void closeSocket(QWebSocket* socket, quint64 id, const QString& accountId, int code, const QString& reason);
    void forget(quint64 id);
    void log(FrameLogEntry::Kind kind, quint64 id, const QString& accountId, const QString& text, int code = 0);

    RtServerHooks hooks_;
    TimerFactory& timers_;
    const Clock& clock_;
    RtServerOptions options_;
    std::map<quint64, std::unique_ptr<Connection>> connections_;
    quint64 nextId_ = 1;
    bool busOk_ = true;
    SessionVersions versions_;
    qint64 refuseUntilMs_ = 0;
    std::vector<FrameLogEntry> log_;
    quint64 lastSeq_ = 0;
    std::unique_ptr<RtTestControl> control_;
};

// The test-control face of the server: notices of any kind, bus health, refusals, closes, the log.
class RtTestControl {
public:
    explicit RtTestControl(RtServer& server) : server_(server) {}

    double inject(const QString& sessionId, const QJsonObject& notice) { return server_.notify(sessionId, notice); }
    void injectToAccount(const QString& accountId, const QJsonObject& notice) { server_.notifyAccount(accountId, notice); }
    // Sends `text` as is to every connection (malformed frames included).
    void injectRaw(const QString& text);
    void setBusHealthy(bool ok) { server_.setBusHealthy(ok); }
    // New connections are closed with 4503 for the next `ms` milliseconds (0 ends a refusal).
    void refuseConnectionsFor(qint64 ms);
    // Milliseconds left of a refusal, 0 when none.
    qint64 refusingForMs() const;
    // Closes every connection (or the account's) with any code and reason; how many were closed.
    int closeAll(int code, const QString& reason = {});
    int closeAccount(const QString& accountId, int code, const QString& reason = {});
    // Drops every connection without a closing handshake.
    void dropAll();

    const std::vector<FrameLogEntry>& log() const { return server_.log_; }
    void clearLog() { server_.log_.clear(); }
    // Sequence number of the newest entry ever logged (0 before the first).
    quint64 lastSeq() const { return server_.lastSeq_; }
    // The `type` of each frame received (from every connection), in order.
    QStringList receivedTypes() const;

private:
    RtServer& server_;
};

} // namespace vl::rt::server
