#pragma once
// The media room: one connection to the media server (an SFU reached over WebRTC) for one
// address and token. The live room talks to the media client only through this interface; an
// engine behind it does the signalling and the media.
//
// Calls and events happen on the thread that owns the room. Events go to the one listener the
// owner sets; setting an empty listener removes it, and no event is delivered afterwards.
// Completion callbacks of connect() and disconnect() run exactly once, later or from inside the
// call; destroying the room drops the ones still pending without running them, and the owner
// never destroys a room from inside one of its own callbacks.
#include "room/media/media_participant.h"
#include "room/media/receiver_stats.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVideoSink;

namespace vl::room {

// The media client's connection state.
enum class ConnectionState { Disconnected, Connecting, Connected, Reconnecting, SignalReconnecting };

// Why the media client left the room.
enum class DisconnectReason {
    Unknown,
    ClientInitiated,   // this application called disconnect() (or cancelled a connect)
    DuplicateIdentity, // the same identity joined elsewhere
    ServerShutdown,
    ParticipantRemoved,
    RoomDeleted,
    StateMismatch,
    JoinFailure,
    Migration,
    SignalClose,
    RoomClosed,
};

// Options a room is created with.
struct RoomOptions {
    // Received video resolution follows the size it is shown at; hidden tiles get none.
    bool adaptiveStream = true;
    // Layers nobody receives are not sent.
    bool dynacast = true;
    // Closing or reloading the window is a network drop for the server, not a clean leave: the
    // same device rejoining within the server's grace goes straight in.
    bool disconnectOnPageLeave = false;
    // Camera in three simulcast layers; Opus audio with redundancy (RED) and discontinuous
    // transmission (DTX).
    bool simulcast = true;
    bool red = true;
    bool dtx = true;

    bool operator==(const RoomOptions&) const = default;
};

// A rejected connect. `message` is for logs and never carries the token.
struct ConnectError {
    DisconnectReason reason = DisconnectReason::JoinFailure;
    QString message;
};

// A failed enable of the local microphone or camera. A device error carries the platform's
// error name ("NotAllowedError", "NotFoundError", …); an error of the media client itself
// carries a numeric code instead.
struct MediaError {
    QString name;
    std::optional<int> code;
    QString message;
};

using ConnectDone = std::function<void(const std::optional<ConnectError>& error)>;
using EnableDone = std::function<void(const std::optional<MediaError>& error)>;
using StatsDone = std::function<void(std::vector<ReceiverStats> stats)>;

struct MediaRoomListener {
    std::function<void(ConnectionState state)> connectionStateChanged;
    // The room was left; after a rejected connect the reason comes from the connection error.
    std::function<void(DisconnectReason reason)> disconnected;
    std::function<void()> reconnected;
    std::function<void(const QString& identity)> participantConnected;
    std::function<void(const QString& identity)> participantDisconnected;
    // Anything else about one participant: active, name, metadata, publish permissions, a track
    // published, unpublished, subscribed, unsubscribed, muted or unmuted (local tracks included).
    std::function<void(const QString& identity)> participantChanged;
    // The server's list of active speakers, loudest first.
    std::function<void(const QStringList& identities)> activeSpeakersChanged;
    std::function<void(const QString& identity, ConnectionQuality quality)> connectionQualityChanged;
    std::function<void(bool canPlayback)> audioPlaybackChanged;
    // An error the media client reports about itself ("publisher data channel … closed
    // unexpectedly"); the owner decides how loudly to log it.
    std::function<void(const QString& message)> clientError;
};

class MediaRoom {
public:
    virtual ~MediaRoom() = default;

    virtual void setListener(MediaRoomListener listener) = 0;

    // Connects with the signalling address and the access token; `done` gets nothing when
    // connected, or the error when this token's room was rejected.
    virtual void connect(const QString& url, const QString& token, ConnectDone done) = 0;
    // Clean leave; reported to the listener as a client-initiated disconnect.
    virtual void disconnect(std::function<void()> done) = 0;
    virtual ConnectionState connectionState() const = 0;

    // None before the room is connected.
    virtual std::optional<RoomParticipant> localParticipant() const = 0;
    // In the client's participant order.
    virtual std::vector<RoomParticipant> remoteParticipants() const = 0;
    virtual int remoteParticipantCount() const = 0;

    // Audio output may need a user action to start; canPlaybackAudio() tells whether it runs.
    // A refusal is silent (the playback event carries the outcome).
    virtual void startAudio() = 0;
    virtual bool canPlaybackAudio() const = 0;
    // Playback gain of one participant's microphone (1 = full volume).
    virtual void setAudioGain(const QString& identity, double gain) = 0;

    // Camera video of one participant: false turns its reception off; true lifts that request,
    // so the adaptive stream decides again (enabling reception where it has no say).
    virtual void receiveVideo(const QString& identity, bool receive) = 0;

    // Shows a video track (a remote track, or the local camera's own publication as a preview) in
    // a sink drawn at `size`. Attaching the same sink again changes its size; an empty size counts
    // as hidden. With the adaptive stream, what is received follows the sinks' sizes. Frames stop
    // when the sink is detached or destroyed, the track goes away or the room is left.
    virtual void attachVideo(const TrackHandle& track, QVideoSink* sink, QSize size) = 0;
    virtual void detachVideo(const TrackHandle& track, QVideoSink* sink) = 0;

    // Statistics of every received track of one participant (empty when none).
    virtual void readReceiverStats(const QString& identity, StatsDone done) = 0;
    // The newest audio level carried by one participant's received microphone packets.
    virtual std::optional<AudioLevelSample> latestAudioLevel(const QString& identity) const = 0;

    // Local microphone and camera, with the device to use (empty = the system's default).
    virtual void setMicrophoneEnabled(bool enabled, const QString& deviceId, EnableDone done) = 0;
    virtual void setCameraEnabled(bool enabled, const QString& deviceId, EnableDone done) = 0;
};

// Makes one room per address and token.
class MediaRoomFactory {
public:
    virtual ~MediaRoomFactory() = default;
    virtual std::unique_ptr<MediaRoom> create(const RoomOptions& options) = 0;
};

} // namespace vl::room
