#pragma once
// The media server's signalling messages as this program uses them: plain values, one struct per
// message kind, with no trace of the generated protocol types (room/signal/signal_codec.h turns
// them into bytes and back).
//
// Requests go from a participant to the media server (livekit.SignalRequest), responses from the
// server to a participant (livekit.SignalResponse). Both sides are here because the local school's
// media stand-in speaks the server's half with the same code.
//
// Secrets: RefreshToken::token and IceServer::credential are credentials. Never log them, and never
// log a whole message that holds one (kindName() is what a log line may name).
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace vl::room::signal {

enum class TrackKind { Audio, Video, Data };
enum class TrackSource { Unknown, Camera, Microphone, ScreenShare, ScreenShareAudio };
enum class ParticipantState { Joining, Joined, Active, Disconnected };
enum class ConnectionQuality { Poor, Good, Excellent, Lost };
enum class VideoQuality { Low, Medium, High, Off };

// Why a participant left or was made to leave. A reason this program does not know arrives as Unknown.
enum class DisconnectReason {
    Unknown,
    ClientInitiated,
    DuplicateIdentity,
    ServerShutdown,
    ParticipantRemoved,
    RoomDeleted,
    StateMismatch,
    JoinFailure,
    Migration,
    SignalClose,
    RoomClosed,
    UserUnavailable,
    UserRejected,
    SipTrunkFailure,
    ConnectionTimeout,
    MediaFailure,
    AgentError,
};

// What the server asks of a participant it sends a leave: go (Disconnect), resume the same session
// over a new signal connection (Resume), or join again from scratch (Reconnect).
enum class LeaveAction { Disconnect, Resume, Reconnect };

struct Track {
    QString sid;
    QString name;
    TrackKind kind = TrackKind::Audio;
    TrackSource source = TrackSource::Unknown;
    bool muted = false;
    quint32 width = 0;
    quint32 height = 0;
    bool simulcast = false;
    QString mimeType;

    bool operator==(const Track&) const = default;
};

struct Permission {
    bool canSubscribe = false;
    bool canPublish = false;
    bool canPublishData = false;
    QList<TrackSource> canPublishSources;  // empty: every source
    bool hidden = false;

    bool operator==(const Permission&) const = default;
};

struct Participant {
    QString sid;       // this connection of the participant (a rejoin gets a new one)
    QString identity;  // the account id
    QString name;
    QString metadata;
    ParticipantState state = ParticipantState::Joining;
    quint32 version = 0;  // grows with every change of this participant; 0 = unversioned
    qint64 joinedAtMs = 0;
    bool isPublisher = false;
    QList<Track> tracks;
    std::optional<Permission> permission;
    DisconnectReason disconnectReason = DisconnectReason::Unknown;

    bool operator==(const Participant&) const = default;
};

struct Room {
    QString sid;
    QString name;
    QString metadata;
    quint32 numParticipants = 0;
    quint32 numPublishers = 0;
    quint32 maxParticipants = 0;
    qint64 creationTimeMs = 0;
    bool activeRecording = false;

    bool operator==(const Room&) const = default;
};

struct IceServer {
    QStringList urls;
    QString username;
    QString credential;  // secret

    bool operator==(const IceServer&) const = default;
};

// --- Responses (server to participant) ------------------------------------------------------------

struct JoinResponse {
    Room room;
    Participant participant;  // the local participant
    QList<Participant> otherParticipants;
    QString serverVersion;
    QString serverRegion;
    QList<IceServer> iceServers;
    bool subscriberPrimary = false;
    qint32 pingTimeoutSec = 0;
    qint32 pingIntervalSec = 0;

    bool operator==(const JoinResponse&) const = default;
};

struct ParticipantUpdate {
    QList<Participant> participants;

    bool operator==(const ParticipantUpdate&) const = default;
};

struct TrackPublished {
    QString cid;  // the id the participant gave the track in AddTrack
    Track track;

    bool operator==(const TrackPublished&) const = default;
};

struct TrackUnpublished {
    QString trackSid;

    bool operator==(const TrackUnpublished&) const = default;
};

// Both ways: a participant muting its own track, the server muting a participant's track.
struct MuteTrack {
    QString sid;
    bool muted = false;

    bool operator==(const MuteTrack&) const = default;
};

struct Speaker {
    QString participantSid;
    float level = 0;  // 0..1
    bool active = false;

    bool operator==(const Speaker&) const = default;
};

struct SpeakersChanged {
    QList<Speaker> speakers;

    bool operator==(const SpeakersChanged&) const = default;
};

struct QualityInfo {
    QString participantSid;
    ConnectionQuality quality = ConnectionQuality::Poor;
    float score = 0;

    bool operator==(const QualityInfo&) const = default;
};

struct ConnectionQualityUpdate {
    QList<QualityInfo> updates;

    bool operator==(const ConnectionQualityUpdate&) const = default;
};

// Both ways: a participant leaving (reason ClientInitiated), the server sending one away.
struct Leave {
    bool canReconnect = false;
    DisconnectReason reason = DisconnectReason::Unknown;
    LeaveAction action = LeaveAction::Disconnect;

    bool operator==(const Leave&) const = default;
};

struct RefreshToken {
    QString token;  // secret

    bool operator==(const RefreshToken&) const = default;
};

struct Pong {
    qint64 lastPingTimestamp = 0;  // the timestamp of the ping answered
    qint64 timestamp = 0;          // the server's time when answering

    bool operator==(const Pong&) const = default;
};

using Response = std::variant<JoinResponse, ParticipantUpdate, TrackPublished, TrackUnpublished, MuteTrack,
                              SpeakersChanged, ConnectionQualityUpdate, Leave, RefreshToken, Pong>;

// --- Requests (participant to server) -------------------------------------------------------------

struct AddTrack {
    QString cid;  // the participant's own id for the track, echoed in TrackPublished
    QString name;
    TrackKind kind = TrackKind::Audio;
    TrackSource source = TrackSource::Unknown;
    quint32 width = 0;
    quint32 height = 0;
    bool muted = false;
    bool disableDtx = false;
    bool disableRed = false;
    bool stereo = false;

    bool operator==(const AddTrack&) const = default;
};

struct UpdateSubscription {
    QStringList trackSids;
    bool subscribe = false;

    bool operator==(const UpdateSubscription&) const = default;
};

// Reception settings of subscribed tracks: `disabled` pauses a video track's reception.
struct UpdateTrackSettings {
    QStringList trackSids;
    bool disabled = false;
    VideoQuality quality = VideoQuality::Low;
    quint32 width = 0;
    quint32 height = 0;
    quint32 fps = 0;

    bool operator==(const UpdateTrackSettings&) const = default;
};

struct Ping {
    qint64 timestamp = 0;  // the participant's time when sending
    qint64 rtt = 0;        // the last round trip measured, in ms

    bool operator==(const Ping&) const = default;
};

using Request = std::variant<AddTrack, MuteTrack, UpdateSubscription, UpdateTrackSettings, Leave, Ping>;

// The message kind's name for log lines ("join", "refresh_token", …): never its content.
QString kindName(const Response& response);
QString kindName(const Request& request);

} // namespace vl::room::signal
