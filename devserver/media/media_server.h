#pragma once
// The local school's media stand-in: the media server's signalling, with a synthetic media plane.
//
// `/rtc?access_token=<jwt>&auto_subscribe=1&protocol=<n>&reconnect=0|1&sid=<sid>` is a WebSocket
// whose binary frames are the media server's own SignalRequest / SignalResponse messages
// (room/signal). A token that is missing, malformed, tampered, expired, or names a room the
// school does not hold (an open class session, or the holder's own "probe_<identity>" room), and
// a resume naming a participant of another room or identity, are answered 401 before the upgrade.
// A new connection gets the JoinResponse (pings every 10 s, a connection silent for 20 s is
// dropped); a resume (reconnect=1 with the participant's sid, within 20 s of losing the
// connection) gets the room as it is now in one ParticipantUpdate and keeps its place unseen by
// the others; a resume of a participant no longer kept is told to join again (a leave with
// action RECONNECT). Every 2 s each participant gets the connection quality of everyone it sees.
//
// `/edu/media-sim?access_token=<same jwt>` is a WebSocket of JSON text frames from the server
// only (media_net.h): what the holder's synthetic network does with each participant it sees, on
// connect and on every change, and the voice level of each speaker every 100 ms.
//
// Tokens and queries never reach a log line.
#include "common/clock.h"
#include "common/http/http_server.h"
#include "common/random.h"
#include "common/timer.h"
#include "devserver/domain/media_tokens.h"
#include "devserver/media/media_room_book.h"
#include "devserver/media/rtc_query.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

class QWebSocket;

namespace vl::devserver::media {

inline constexpr char kSignalPath[] = "/rtc";
inline constexpr char kSimPath[] = "/edu/media-sim";

struct MediaServerHooks {
    // Whether the school holds `room` now (an open class session). Probe rooms are the stand-in's
    // own: "probe_<identity>" is always there for its identity. Default: no class rooms.
    std::function<bool(const QString& room)> classRoomOpen;
};

struct MediaServerOptions {
    QString serverVersion;
    qint64 resumeWindowMs = 20'000;
    qint64 pingTimeoutMs = 20'000;
    qint64 qualityEveryMs = 2'000;
    qint64 levelEveryMs = 100;
    qsizetype maxMessageBytes = 64 * 1024;
};

// The school's side of test control (media_control.h).
struct ScriptedParticipant {
    QString room;
    QString identity;
    QString name;
    bool camera = true;
    bool mic = true;
};

class MediaServer final : public QObject {
public:
    // `clock` is the school's: tokens are checked against its wall time.
    MediaServer(dev::MediaTokens& tokens, MediaServerHooks hooks, TimerFactory& timers, const Clock& clock,
                Random& random, MediaServerOptions options = {});
    ~MediaServer() override;

    // Registers /rtc and /edu/media-sim on `http`.
    void mount(HttpServer& http);

    const MediaRoomBook& book() const { return book_; }
    int signalConnections() const { return int(signals_.size()); }
    int simConnections() const { return int(sims_.size()); }
    // Whether a class room (not a probe room) may be entered now.
    bool roomAvailable(const QString& room, const QString& identity) const;

    // --- Test control ------------------------------------------------------------------------
    // Joins a participant played by the school, publishing the tracks asked for; its sid, or none
    // when the room is not available.
    std::optional<QString> addScripted(const ScriptedParticipant& participant);
    // The participant leaves: a scripted one on its own, a connected one sent away as removed.
    bool leaveRoom(const QString& room, const QString& identity);
    // Sends the participant a leave (PARTICIPANT_REMOVED) and removes it.
    bool removeParticipant(const QString& room, const QString& identity);
    // Sends everyone a leave (ROOM_DELETED) and removes the room.
    bool deleteRoom(const QString& room);
    bool speak(const QString& room, const QString& identity, double level);
    bool setNet(const QString& room, const QString& identity, NetState net);
    // Drops the identity's signal connections as a network would (no leave, no closing handshake;
    // their places are kept) and refuses its new ones with 503 for `ms`; how many were dropped.
    int dropSignal(const QString& identity, qint64 ms);
    // The next signalling connection is refused before the upgrade with `status`.
    void refuseNext(int status) { refuseNext_ = status; }
    // No rooms, connections, refusals.
    void reset();

private:
    struct SignalConnection;
    struct SimConnection;
    struct Admission {
        dev::MediaGrant grant;
        RtcQuery query;
    };

    std::variant<Admission, HttpResponse> admit(const HttpRequest& handshake, bool signalling);
    std::optional<HttpResponse> gateSignal(const HttpRequest& handshake);
    void acceptSignal(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake);
    void acceptSim(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake);
    void received(quint64 id, const QByteArray& bytes);
    void lost(quint64 id);
    void forgetSignal(quint64 id);
    void forgetSim(quint64 id);

    void send(SignalConnection& c, const signal::Response& message);
    void deliver(const Deliveries& deliveries);
    SignalConnection* connectionOf(const QString& sid);
    void bind(SignalConnection& c, const QString& sid);
    void unbind(SignalConnection& c);
    // Sends `leave` (when given) and closes with a closing handshake; the place is not kept.
    void sendAway(SignalConnection& c, std::optional<signal::Leave> leave, int code);
    // Closes without a word, as a broken network would; the place is kept.
    void drop(SignalConnection& c);
    // Deals with the participant a join replaced.
    void displaced(const MediaRoomBook::Joined& joined);

    void sendSim(SimConnection& c, const QJsonObject& line);
    bool simSees(const SimConnection& c, const MediaRoom& room, const Member& member) const;
    // The net line of `identity` to the side channels of the room that see it.
    void simChanged(const QString& room, const QString& identity);
    // Every net line the side channel's holder sees.
    void simEverything(SimConnection& c);

    void armExpiry();
    void expire();
    void qualityTick();
    void levelTick();
    void updateTimers();

    dev::MediaTokens& tokens_;
    MediaServerHooks hooks_;
    TimerFactory& timers_;
    const Clock& clock_;
    MediaServerOptions options_;
    MediaRoomBook book_;
    std::map<quint64, std::unique_ptr<SignalConnection>> signals_;
    std::map<quint64, std::unique_ptr<SimConnection>> sims_;
    QHash<QString, quint64> bySid_;
    quint64 nextId_ = 1;
    std::optional<int> refuseNext_;
    QHash<QString, qint64> refusedUntil_;  // identity → monotonic ms
    std::unique_ptr<Timer> expiry_;
    std::unique_ptr<Timer> quality_;
    std::unique_ptr<Timer> levels_;
};

} // namespace vl::devserver::media
