#pragma once
// A media room over the media server's own signalling protocol (a WebSocket carrying
// SignalRequest / SignalResponse), with the media plane behind a MediaEngine.
//
// - connect: opens `<url>/rtc?access_token=…`; the server's JoinResponse connects. A refused token
//   (HTTP 401 before the upgrade), a leave before the join, a connection that closes first or no
//   join within 15 s reject the connect (then a disconnect with the same reason is reported).
// - While connected: participants, their tracks, mute states, speakers and quality follow the
//   server's messages (updates older than the known version are dropped); the keepalive pings at
//   the server's interval, and no pong within its timeout counts as a dropped connection.
// - A dropped signalling connection is resumed (`reconnect=1&sid=<own sid>`, with the newest token
//   the server gave) within 20 s, the room `SignalReconnecting` meanwhile; otherwise, or when the
//   server refuses the resume, the room is left (SignalClose).
// - The server's leave ends the room with its reason, or resumes when it asks for that.
// - disconnect: sends a leave and closes; a connect still running is cancelled (ClientInitiated).
// - Camera reception: the application's receiveVideo and, with the adaptive stream, the sinks'
//   sizes decide UpdateTrackSettings. Publishing: see LocalPublisher.
//
// The token and the signalling address with its query never reach a log.
#include "room/media/engine/local_publisher.h"
#include "room/media/engine/media_engine.h"
#include "room/media/engine/receive_settings.h"
#include "room/media/engine/signal_keepalive.h"
#include "room/media/engine/signal_roster.h"
#include "room/media/engine/signal_socket.h"
#include "room/media/media_room.h"

#include <memory>
#include <vector>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class SignalMediaRoom final : public MediaRoom {
public:
    SignalMediaRoom(const RoomOptions& options, Clock& clock, TimerFactory& timers, SignalSocketFactory& sockets,
                    std::unique_ptr<MediaEngine> engine);
    ~SignalMediaRoom() override;
    SignalMediaRoom(const SignalMediaRoom&) = delete;
    SignalMediaRoom& operator=(const SignalMediaRoom&) = delete;

    void setListener(MediaRoomListener listener) override { listener_ = std::move(listener); }
    void connect(const QString& url, const QString& token, ConnectDone done) override;
    void disconnect(std::function<void()> done) override;
    ConnectionState connectionState() const override { return state_; }
    std::optional<RoomParticipant> localParticipant() const override;
    std::vector<RoomParticipant> remoteParticipants() const override { return roster_.remotes(); }
    int remoteParticipantCount() const override { return roster_.remoteCount(); }
    void startAudio() override;
    bool canPlaybackAudio() const override { return true; }
    void setAudioGain(const QString& identity, double gain) override;
    void receiveVideo(const QString& identity, bool receive) override;
    void attachVideo(const TrackHandle& track, QVideoSink* sink, QSize size) override;
    void detachVideo(const TrackHandle& track, QVideoSink* sink) override;
    void readReceiverStats(const QString& identity, StatsDone done) override;
    std::optional<AudioLevelSample> latestAudioLevel(const QString& identity) const override;
    void setMicrophoneEnabled(bool enabled, const QString& deviceId, EnableDone done) override;
    void setCameraEnabled(bool enabled, const QString& deviceId, EnableDone done) override;

private:
    enum class Phase { Idle, Joining, Connected, Resuming, Closed };

    // Sockets
    bool openSocket(const QUrl& url);
    void retireSocket();
    void socketOpened(quint64 generation);
    void socketBinary(quint64 generation, const QByteArray& frame);
    void socketClosed(quint64 generation, const SocketClose& close);
    void send(const signal::Request& request);

    // Server messages
    void handle(const signal::Response& response);
    void joined(const signal::JoinResponse& join);
    void participantsUpdated(signal::ParticipantUpdate update);
    void serverLeave(const signal::Leave& leave);
    void serverMute(const signal::MuteTrack& mute);

    // Connection life
    void connectFailed(DisconnectReason reason, const QString& message);
    void signalLost(const char* why);
    void scheduleResume();
    void resumeAttempt();
    void resumed();
    void leave(DisconnectReason reason);
    void teardown();
    void setState(ConnectionState state);

    // Media plane
    void syncTracks();
    void refreshSettings(const QStringList& sids = {});
    void flushSettings();

    // Events, each from a copy of the listener's function; false when the room was left meanwhile.
    bool emitChanges(const SignalRoster::Changes& changes);
    bool live(quint64 epoch) const { return epoch == epoch_; }

    RoomOptions options_;
    Clock& clock_;
    SignalSocketFactory& sockets_;
    std::unique_ptr<MediaEngine> engine_;
    MediaRoomListener listener_;

    Phase phase_ = Phase::Idle;
    ConnectionState state_ = ConnectionState::Disconnected;
    ConnectDone connectDone_;
    QString baseUrl_;
    QString token_; // secret: never logged
    QString localSid_;
    qint32 pingIntervalSec_ = 0;
    qint32 pingTimeoutSec_ = 0;

    std::unique_ptr<SignalSocket> socket_;
    quint64 socketGeneration_ = 0;
    std::vector<std::unique_ptr<SignalSocket>> retired_;
    // Counts leaves of the room: events of an earlier life are not delivered.
    quint64 epoch_ = 0;

    int resumeAttempt_ = 0;
    qint64 resumeStartedMs_ = 0;

    SignalRoster roster_;
    ReceiveSettings settings_;
    std::unique_ptr<LocalPublisher> publisher_;
    std::unique_ptr<SignalKeepalive> keepalive_;

    std::unique_ptr<Timer> joinTimer_;
    std::unique_ptr<Timer> resumeTimer_;
    std::unique_ptr<Timer> attemptTimer_;
    std::unique_ptr<Timer> resumeWindowTimer_;
    std::unique_ptr<Timer> flushTimer_;
    std::unique_ptr<Timer> reaper_;
};

} // namespace vl::room
