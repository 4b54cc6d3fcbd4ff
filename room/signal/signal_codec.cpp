/*
 * Converts between the livekit signal protobuf messages and this program's own request and
 * response types, in both directions. Decoding parses the bytes under a size cap and then switches
 * on the message kind. Each converter drops, with a log line, any entry that lacks an id or has an
 * enumeration value it cannot do without, and reads other unknown values as a default. A message
 * missing something essential comes back as Unusable. Encoding visits the variant, fills the
 * matching protobuf field, and serializes it. Enumerations cross by number, which the static
 * asserts tie to the protocol's numbering.
 */
#include "room/signal/signal_codec.h"

#include "livekit_rtc.pb.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace vl::room::signal {
namespace {

// Our enumerations list the protocol's values in the protocol's order, so a value converts by its
// number. These checks keep the two in step.
static_assert(int(TrackKind::Audio) == livekit::AUDIO && int(TrackKind::Video) == livekit::VIDEO &&
              int(TrackKind::Data) == livekit::DATA && livekit::TrackType_MAX == livekit::DATA);
static_assert(int(TrackSource::Unknown) == livekit::UNKNOWN && int(TrackSource::Camera) == livekit::CAMERA &&
              int(TrackSource::Microphone) == livekit::MICROPHONE &&
              int(TrackSource::ScreenShare) == livekit::SCREEN_SHARE &&
              int(TrackSource::ScreenShareAudio) == livekit::SCREEN_SHARE_AUDIO);
static_assert(int(ParticipantState::Joining) == livekit::ParticipantInfo_State_JOINING &&
              int(ParticipantState::Joined) == livekit::ParticipantInfo_State_JOINED &&
              int(ParticipantState::Active) == livekit::ParticipantInfo_State_ACTIVE &&
              int(ParticipantState::Disconnected) == livekit::ParticipantInfo_State_DISCONNECTED);
static_assert(int(ConnectionQuality::Poor) == livekit::POOR && int(ConnectionQuality::Good) == livekit::GOOD &&
              int(ConnectionQuality::Excellent) == livekit::EXCELLENT && int(ConnectionQuality::Lost) == livekit::LOST);
static_assert(int(VideoQuality::Low) == livekit::LOW && int(VideoQuality::Medium) == livekit::MEDIUM &&
              int(VideoQuality::High) == livekit::HIGH && int(VideoQuality::Off) == livekit::OFF);
static_assert(int(DisconnectReason::Unknown) == livekit::UNKNOWN_REASON &&
              int(DisconnectReason::ClientInitiated) == livekit::CLIENT_INITIATED &&
              int(DisconnectReason::DuplicateIdentity) == livekit::DUPLICATE_IDENTITY &&
              int(DisconnectReason::ServerShutdown) == livekit::SERVER_SHUTDOWN &&
              int(DisconnectReason::ParticipantRemoved) == livekit::PARTICIPANT_REMOVED &&
              int(DisconnectReason::RoomDeleted) == livekit::ROOM_DELETED &&
              int(DisconnectReason::StateMismatch) == livekit::STATE_MISMATCH &&
              int(DisconnectReason::JoinFailure) == livekit::JOIN_FAILURE &&
              int(DisconnectReason::Migration) == livekit::MIGRATION &&
              int(DisconnectReason::SignalClose) == livekit::SIGNAL_CLOSE &&
              int(DisconnectReason::RoomClosed) == livekit::ROOM_CLOSED &&
              int(DisconnectReason::UserUnavailable) == livekit::USER_UNAVAILABLE &&
              int(DisconnectReason::UserRejected) == livekit::USER_REJECTED &&
              int(DisconnectReason::SipTrunkFailure) == livekit::SIP_TRUNK_FAILURE &&
              int(DisconnectReason::ConnectionTimeout) == livekit::CONNECTION_TIMEOUT &&
              int(DisconnectReason::MediaFailure) == livekit::MEDIA_FAILURE &&
              int(DisconnectReason::AgentError) == livekit::AGENT_ERROR);
static_assert(int(LeaveAction::Disconnect) == livekit::LeaveRequest_Action_DISCONNECT &&
              int(LeaveAction::Resume) == livekit::LeaveRequest_Action_RESUME &&
              int(LeaveAction::Reconnect) == livekit::LeaveRequest_Action_RECONNECT);

// The last value of each of our enumerations.
template <class E> constexpr E kLast = E{};
// An enumeration without a specialization here would get its zero value as its last, so known<E>
// would accept only wire 0 for it.
template <> constexpr TrackKind kLast<TrackKind> = TrackKind::Data;
template <> constexpr TrackSource kLast<TrackSource> = TrackSource::ScreenShareAudio;
template <> constexpr ParticipantState kLast<ParticipantState> = ParticipantState::Disconnected;
template <> constexpr ConnectionQuality kLast<ConnectionQuality> = ConnectionQuality::Lost;
template <> constexpr VideoQuality kLast<VideoQuality> = VideoQuality::Off;
template <> constexpr DisconnectReason kLast<DisconnectReason> = DisconnectReason::AgentError;
template <> constexpr LeaveAction kLast<LeaveAction> = LeaveAction::Reconnect;

// A wire value of an open enumeration: none when this program does not know it.
template <class E>
std::optional<E> known(int wire) {
    // A negative number, or one past the last value, gives none; anything in between is taken as a
    // member by its number. For example, a quality the protocol adds after Lost reads as unknown
    // here.
    if (wire < 0 || wire > int(kLast<E>)) return std::nullopt;
    return E(wire);
}

// The protobuf setters take the protocol's own enum type, and the static asserts make each number
// mean the same value on both sides.
template <class Wire, class E>
Wire wire(E value) {
    return static_cast<Wire>(int(value));
}

// fromStdString reads the bytes as UTF-8 and toStdString writes UTF-8, so valid text crosses
// unchanged in both directions.
QString text(const std::string& s) { return QString::fromStdString(s); }
std::string bytes(const QString& s) { return s.toStdString(); }

QStringList texts(const google::protobuf::RepeatedPtrField<std::string>& list) {
    QStringList out;
    out.reserve(list.size());
    for (const std::string& s : list) out.append(text(s));
    return out;
}

// Milliseconds from an older field in seconds, saturated rather than overflowing.
qint64 msFromSeconds(qint64 seconds) {
    // The clamp runs before the multiplication so the product stays in range. For example,
    // max/1000 + 1 seconds is clamped to max/1000 and gives the largest multiple of 1000 that
    // fits.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;
    return std::clamp(seconds, -kLimit, kLimit) * 1000;
}

// A number from the wire that the screens can use: never NaN or infinite.
float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.f; }

// Logs an entry left out of a message; the message around the entry is still decoded.
void dropNote(const char* what) { qWarning().noquote() << "[signal]" << what; }

// --- From the wire --------------------------------------------------------------------------------

std::optional<Track> trackFrom(const livekit::TrackInfo& t) {
    // The kind is looked up first so one test can reject both a missing sid and an unknown type,
    // and the log line tells which of the two it was.
    const std::optional<TrackKind> kind = known<TrackKind>(t.type());
    if (t.sid().empty() || !kind) {
        dropNote(t.sid().empty() ? "a track without a sid left out" : "a track of an unknown type left out");
        return std::nullopt;
    }
    Track out;
    out.sid = text(t.sid());
    out.name = text(t.name());
    out.kind = *kind;
    // An unknown source does not drop the track, unlike an unknown kind: it reads as Unknown.
    out.source = known<TrackSource>(t.source()).value_or(TrackSource::Unknown);
    out.muted = t.muted();
    out.width = t.width();
    out.height = t.height();
    out.simulcast = t.simulcast();
    out.mimeType = text(t.mime_type());
    return out;
}

// The flags are copied as sent. Only the list of allowed sources is filtered, and an empty result
// can turn off publishing.
Permission permissionFrom(const livekit::ParticipantPermission& p) {
    Permission out;
    out.canSubscribe = p.can_subscribe();
    out.canPublish = p.can_publish();
    out.canPublishData = p.can_publish_data();
    out.hidden = p.hidden();
    // Set for any entry left out, TrackSource::Unknown included. For example, sources {Camera, an
    // unknown number} give [Camera] with canPublish unchanged, while the unknown number alone
    // gives [] with canPublish false.
    bool unknownSource = false;
    for (int source : p.can_publish_sources()) {
        // A source this program does not know is left out of the allowed list: it can only narrow it.
        if (const std::optional<TrackSource> s = known<TrackSource>(source); s && *s != TrackSource::Unknown) {
            out.canPublishSources.append(*s);
        } else {
            unknownSource = true;
        }
    }
    if (unknownSource && out.canPublishSources.isEmpty()) {
        // Only unknown sources were allowed: nothing this program publishes is (an empty list would
        // read as "every source").
        out.canPublish = false;
    }
    return out;
}

std::optional<Participant> participantFrom(const livekit::ParticipantInfo& p) {
    // The state is read before the checks, but the missing-id check runs first, so its log line is
    // the one written when both are wrong.
    const std::optional<ParticipantState> state = known<ParticipantState>(p.state());
    if (p.sid().empty() || p.identity().empty()) {
        dropNote("a participant without a sid or identity left out");
        return std::nullopt;
    }
    if (!state) {
        dropNote("a participant in an unknown state left out");
        return std::nullopt;
    }
    Participant out;
    out.sid = text(p.sid());
    out.identity = text(p.identity());
    out.name = text(p.name());
    out.metadata = text(p.metadata());
    out.state = *state;
    out.version = p.version();
    // joined_at_ms wins when it is set; otherwise the older seconds field is scaled, e.g. 1700 s
    // gives 1700000 ms. A true 0 ms falls back to seconds, which participantTo also writes as 0.
    out.joinedAtMs = p.joined_at_ms() != 0 ? p.joined_at_ms() : msFromSeconds(p.joined_at());
    out.isPublisher = p.is_publisher();
    // A track that trackFrom rejects is left out, and the participant is kept.
    for (const livekit::TrackInfo& t : p.tracks()) {
        if (std::optional<Track> track = trackFrom(t)) out.tracks.append(std::move(*track));
    }
    // Without the field, permission stays empty rather than all-false, and participantTo writes
    // the field back only when it is set.
    if (p.has_permission()) out.permission = permissionFrom(p.permission());
    out.disconnectReason = known<DisconnectReason>(p.disconnect_reason()).value_or(DisconnectReason::Unknown);
    return out;
}

// Leaves out each participant that participantFrom rejects and keeps the rest in order.
QList<Participant> participantsFrom(const google::protobuf::RepeatedPtrField<livekit::ParticipantInfo>& list) {
    QList<Participant> out;
    out.reserve(list.size());
    for (const livekit::ParticipantInfo& p : list) {
        if (std::optional<Participant> participant = participantFrom(p)) out.append(std::move(*participant));
    }
    return out;
}

// A room needs no id to be usable. An absent room in a join reads as the default protobuf
// instance, giving empty fields and zeros.
Room roomFrom(const livekit::Room& r) {
    Room out;
    out.sid = text(r.sid());
    out.name = text(r.name());
    out.metadata = text(r.metadata());
    out.numParticipants = r.num_participants();
    out.numPublishers = r.num_publishers();
    out.maxParticipants = r.max_participants();
    out.creationTimeMs = r.creation_time_ms() != 0 ? r.creation_time_ms() : msFromSeconds(r.creation_time());
    out.activeRecording = r.active_recording();
    return out;
}

// An unknown reason reads as Unknown, and the flag is copied as sent.
Leave leaveFrom(const livekit::LeaveRequest& l) {
    Leave out;
    out.canReconnect = l.can_reconnect();
    out.reason = known<DisconnectReason>(l.reason()).value_or(DisconnectReason::Unknown);
    // An action this program does not know is taken as the plain one: leave.
    out.action = known<LeaveAction>(l.action()).value_or(LeaveAction::Disconnect);
    return out;
}

// --- To the wire ----------------------------------------------------------------------------------

void trackTo(const Track& t, livekit::TrackInfo* out) {
    // Writes every field as it stands, with no checks. The enums go out by number through wire().
    out->set_sid(bytes(t.sid));
    out->set_name(bytes(t.name));
    out->set_type(wire<livekit::TrackType>(t.kind));
    out->set_source(wire<livekit::TrackSource>(t.source));
    out->set_muted(t.muted);
    out->set_width(t.width);
    out->set_height(t.height);
    out->set_simulcast(t.simulcast);
    out->set_mime_type(bytes(t.mimeType));
}

void participantTo(const Participant& p, livekit::ParticipantInfo* out) {
    out->set_sid(bytes(p.sid));
    out->set_identity(bytes(p.identity));
    out->set_name(bytes(p.name));
    out->set_metadata(bytes(p.metadata));
    out->set_state(wire<livekit::ParticipantInfo_State>(p.state));
    out->set_version(p.version);
    // Both forms of the join time are written, with the seconds truncated, so a reader of either
    // field gets it. For example, 1500 ms writes 1 s and 1500 ms, and decodes back to 1500 because
    // the ms field wins.
    out->set_joined_at(p.joinedAtMs / 1000);
    out->set_joined_at_ms(p.joinedAtMs);
    out->set_is_publisher(p.isPublisher);
    for (const Track& t : p.tracks) trackTo(t, out->add_tracks());
    // The permission message is created only when there is one, so has_permission on the other
    // side tells an absent permission from an all-false one.
    if (p.permission) {
        livekit::ParticipantPermission* permission = out->mutable_permission();
        permission->set_can_subscribe(p.permission->canSubscribe);
        permission->set_can_publish(p.permission->canPublish);
        permission->set_can_publish_data(p.permission->canPublishData);
        permission->set_hidden(p.permission->hidden);
        for (TrackSource s : p.permission->canPublishSources) {
            permission->add_can_publish_sources(wire<livekit::TrackSource>(s));
        }
    }
    out->set_disconnect_reason(wire<livekit::DisconnectReason>(p.disconnectReason));
}

// The creation time is written in both seconds and milliseconds, in the same way as a
// participant's join time.
void roomTo(const Room& r, livekit::Room* out) {
    out->set_sid(bytes(r.sid));
    out->set_name(bytes(r.name));
    out->set_metadata(bytes(r.metadata));
    out->set_num_participants(r.numParticipants);
    out->set_num_publishers(r.numPublishers);
    out->set_max_participants(r.maxParticipants);
    out->set_creation_time(r.creationTimeMs / 1000);
    out->set_creation_time_ms(r.creationTimeMs);
    out->set_active_recording(r.activeRecording);
}

// Used by both encoders, since a Leave can travel in either direction.
void leaveTo(const Leave& l, livekit::LeaveRequest* out) {
    out->set_can_reconnect(l.canReconnect);
    out->set_reason(wire<livekit::DisconnectReason>(l.reason));
    out->set_action(wire<livekit::LeaveRequest_Action>(l.action));
}

// Sizes the buffer from ByteSizeLong and serializes straight into it. On failure it logs and
// returns an empty array, the only error signal an encoder gives.
QByteArray serialized(const google::protobuf::Message& message) {
    QByteArray out(qsizetype(message.ByteSizeLong()), Qt::Uninitialized);
    if (!message.SerializeToArray(out.data(), int(out.size()))) {
        qWarning().noquote() << "[signal] could not encode a" << QString::fromStdString(message.GetTypeName());
        return {};
    }
    return out;
}

// --- Decoding -------------------------------------------------------------------------------------

template <class Message>
Decoded<Message> problem(DecodeProblem p) {
    // Leaves the message empty, so the only result carried is the problem.
    Decoded<Message> out;
    out.problem = p;
    return out;
}

// A message always comes with None; the fuzz target traps if ok() and the presence of a message
// ever disagree.
template <class Message, class Value>
Decoded<Message> decoded(Value&& value) {
    Decoded<Message> out;
    out.message.emplace(std::forward<Value>(value));
    out.problem = DecodeProblem::None;
    return out;
}

// Parses `bytes` into `out` within the size cap; logs a failure. `side` names the direction.
bool parseSignal(QByteArrayView bytes, google::protobuf::Message& out, DecodeProblem& failure, const char* side) {
    // The size is checked before parsing, so an oversized buffer is rejected as TooLarge without
    // ever reaching the parser.
    if (std::size_t(bytes.size()) > kMaxSignalMessageBytes) {
        qWarning().noquote() << "[signal]" << side << "dropped: too large," << bytes.size() << "bytes";
        failure = DecodeProblem::TooLarge;
        return false;
    }
    // A buffer that parses can still hold no kind this program knows; the kind switch in the
    // callers sorts that out.
    if (!out.ParseFromArray(bytes.data(), int(bytes.size()))) {
        qWarning().noquote() << "[signal]" << side << "dropped: does not decode," << bytes.size() << "bytes";
        failure = DecodeProblem::Malformed;
        return false;
    }
    return true;
}

// A message whose kind this program does not take: no kind, a kind unknown to it (unknown fields
// only), or a known kind it has no use for (named in the log line).
template <class Message, class Wire>
Decoded<Message> notTaken(const Wire& message, int kindNumber, const char* side) {
    // Kind 0 means the oneof is unset. Unknown fields then tell a message from a newer protocol
    // (UnknownKind) from an empty one (NoKind); an empty buffer, for example, parses and lands on
    // NoKind.
    if (kindNumber == 0) {
        if (message.GetReflection()->GetUnknownFields(message).empty()) {
            qWarning().noquote() << "[signal]" << side << "ignored: no message kind";
            return problem<Message>(DecodeProblem::NoKind);
        }
        qWarning().noquote() << "[signal]" << side << "ignored: a message kind this version does not know";
        return problem<Message>(DecodeProblem::UnknownKind);
    }
    // The oneof case number is the field number, so the descriptor gives its name for the log
    // line; a number with no field is logged as it is.
    const google::protobuf::FieldDescriptor* field = message.GetDescriptor()->FindFieldByNumber(kindNumber);
    // Unlike the two cases above, this one is logged only at debug level.
    qDebug().noquote() << "[signal]" << side << "ignored:"
                       << (field ? QString::fromStdString(field->name()) : QString::number(kindNumber));
    return problem<Message>(DecodeProblem::UnhandledKind);
}

// For a message of a taken kind that lacks something it cannot do without; one warning line names
// what was missing.
template <class Message>
Decoded<Message> unusable(const char* what) {
    qWarning().noquote() << "[signal]" << what;
    return problem<Message>(DecodeProblem::Unusable);
}

// Each case builds one Response alternative. It rejects the whole message only for what the
// message cannot work without, while a bad entry inside it is just left out.
Decoded<Response> responseFrom(const livekit::SignalResponse& r) {
    using R = livekit::SignalResponse;
    switch (r.message_case()) {
    case R::kJoin: {
        const livekit::JoinResponse& j = r.join();
        // A missing or rejected local participant makes the whole join unusable, while rejected
        // other participants are only left out.
        std::optional<Participant> local = j.has_participant() ? participantFrom(j.participant()) : std::nullopt;
        if (!local) return unusable<Response>("join dropped: no usable local participant");
        JoinResponse out;
        out.room = roomFrom(j.room());
        out.participant = std::move(*local);
        out.otherParticipants = participantsFrom(j.other_participants());
        out.serverVersion = text(j.server_version());
        out.serverRegion = text(j.server_region());
        // Each ICE server is copied whole. Its URLs are not checked and may be empty.
        for (const livekit::ICEServer& s : j.ice_servers()) {
            out.iceServers.append(IceServer{texts(s.urls()), text(s.username()), text(s.credential())});
        }
        out.subscriberPrimary = j.subscriber_primary();
        out.pingTimeoutSec = j.ping_timeout();
        out.pingIntervalSec = j.ping_interval();
        return decoded<Response>(std::move(out));
    }
    case R::kUpdate:
        // An update whose entries are all rejected still decodes, with an empty list.
        return decoded<Response>(ParticipantUpdate{participantsFrom(r.update().participants())});
    case R::kTrackPublished: {
        const livekit::TrackPublishedResponse& p = r.track_published();
        // The cid is checked here because trackFrom checks only the sid and the type.
        if (p.cid().empty() || !p.has_track()) return unusable<Response>("track_published dropped: no cid or track");
        std::optional<Track> track = trackFrom(p.track());
        if (!track) return unusable<Response>("track_published dropped: the track is not usable");
        return decoded<Response>(TrackPublished{text(p.cid()), std::move(*track)});
    }
    case R::kTrackUnpublished:
        if (r.track_unpublished().track_sid().empty()) return unusable<Response>("track_unpublished dropped: no track sid");
        return decoded<Response>(TrackUnpublished{text(r.track_unpublished().track_sid())});
    case R::kMute:
        if (r.mute().sid().empty()) return unusable<Response>("mute dropped: no track sid");
        return decoded<Response>(MuteTrack{text(r.mute().sid()), r.mute().muted()});
    case R::kSpeakersChanged: {
        SpeakersChanged out;
        for (const livekit::SpeakerInfo& s : r.speakers_changed().speakers()) {
            if (s.sid().empty()) {
                dropNote("a speaker without a sid left out");
                continue;
            }
            // Non-finite levels become 0 and the result is clamped to 0..1, e.g. 1.7 gives 1, -0.2
            // gives 0 and NaN gives 0. Encoding writes the clamped value back.
            out.speakers.append(Speaker{text(s.sid()), std::clamp(finiteOrZero(s.level()), 0.f, 1.f), s.active()});
        }
        return decoded<Response>(std::move(out));
    }
    case R::kConnectionQuality: {
        ConnectionQualityUpdate out;
        for (const livekit::ConnectionQualityInfo& q : r.connection_quality().updates()) {
            const std::optional<ConnectionQuality> quality = known<ConnectionQuality>(q.quality());
            if (q.participant_sid().empty() || !quality) {
                dropNote("a connection quality without a participant or of an unknown level left out");
                continue;
            }
            // The score is only made finite, not clamped to any range.
            out.updates.append(QualityInfo{text(q.participant_sid()), *quality, finiteOrZero(q.score())});
        }
        return decoded<Response>(std::move(out));
    }
    case R::kLeave:
        return decoded<Response>(leaveFrom(r.leave()));
    case R::kRefreshToken:
        if (r.refresh_token().empty()) return unusable<Response>("refresh_token dropped: empty");
        return decoded<Response>(RefreshToken{text(r.refresh_token())});
    case R::kPong:  // the older form: the answered ping's timestamp only
        // encodeResponse always writes pong_resp, so an older pong, once decoded and re-encoded,
        // goes out in the newer form with a timestamp of 0.
        return decoded<Response>(Pong{r.pong(), 0});
    case R::kPongResp:
        return decoded<Response>(Pong{r.pong_resp().last_ping_timestamp(), r.pong_resp().timestamp()});
    default:
        return notTaken<Response>(r, r.message_case(), "response");
    }
}

// Mirrors responseFrom for the messages a participant sends. Here an unknown track type or video
// quality makes the whole request unusable, while an unknown source reads as Unknown.
Decoded<Request> requestFrom(const livekit::SignalRequest& r) {
    using R = livekit::SignalRequest;
    switch (r.message_case()) {
    case R::kAddTrack: {
        const livekit::AddTrackRequest& a = r.add_track();
        const std::optional<TrackKind> kind = known<TrackKind>(a.type());
        if (a.cid().empty() || !kind) return unusable<Request>("add_track dropped: no cid or an unknown track type");
        AddTrack out;
        out.cid = text(a.cid());
        out.name = text(a.name());
        out.kind = *kind;
        out.source = known<TrackSource>(a.source()).value_or(TrackSource::Unknown);
        out.width = a.width();
        out.height = a.height();
        out.muted = a.muted();
        out.disableDtx = a.disable_dtx();
        out.disableRed = a.disable_red();
        out.stereo = a.stereo();
        return decoded<Request>(std::move(out));
    }
    case R::kMute:
        if (r.mute().sid().empty()) return unusable<Request>("mute dropped: no track sid");
        return decoded<Request>(MuteTrack{text(r.mute().sid()), r.mute().muted()});
    case R::kSubscription: {
        // Empty sids are removed after conversion, e.g. three sids with one empty keep two. A list
        // left empty still decodes.
        UpdateSubscription out{texts(r.subscription().track_sids()), r.subscription().subscribe()};
        out.trackSids.removeAll(QString());
        return decoded<Request>(std::move(out));
    }
    case R::kTrackSetting: {
        const livekit::UpdateTrackSettings& s = r.track_setting();
        const std::optional<VideoQuality> quality = known<VideoQuality>(s.quality());
        // The quality decides the whole request, so an unknown one drops it rather than reading as
        // a default.
        if (!quality) return unusable<Request>("track_setting dropped: an unknown quality");
        UpdateTrackSettings out{texts(s.track_sids()), s.disabled(), *quality, s.width(), s.height(), s.fps()};
        out.trackSids.removeAll(QString());
        return decoded<Request>(std::move(out));
    }
    case R::kLeave:
        return decoded<Request>(leaveFrom(r.leave()));
    case R::kPing:  // the older form: the timestamp only
        // The older ping carries no rtt, so rtt is 0, and encodeRequest always writes the newer
        // ping_req form.
        return decoded<Request>(Ping{r.ping(), 0});
    case R::kPingReq:
        return decoded<Request>(Ping{r.ping_req().timestamp(), r.ping_req().rtt()});
    default:
        return notTaken<Request>(r, r.message_case(), "request");
    }
}

// Depends on T, so the static_assert fires only when a variant alternative reaches the last
// branch. A new Request or Response kind without an encoding is then a compile error.
template <class> inline constexpr bool kAlwaysFalse = false;

} // namespace

// parseSignal sets failure whenever it returns false; Malformed is only the starting value.
Decoded<Response> decodeResponse(QByteArrayView bytes) {
    livekit::SignalResponse r;
    DecodeProblem failure = DecodeProblem::Malformed;
    if (!parseSignal(bytes, r, failure, "response")) return problem<Response>(failure);
    return responseFrom(r);
}

// The same steps as decodeResponse, with the request message and converter.
Decoded<Request> decodeRequest(QByteArrayView bytes) {
    livekit::SignalRequest r;
    DecodeProblem failure = DecodeProblem::Malformed;
    if (!parseSignal(bytes, r, failure, "request")) return problem<Request>(failure);
    return requestFrom(r);
}

// Each branch sets exactly one oneof field of the request and serializes it. An empty array means
// serialization failed.
QByteArray encodeRequest(const Request& request) {
    livekit::SignalRequest r;
    std::visit(
        [&r](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, AddTrack>) {
                livekit::AddTrackRequest* a = r.mutable_add_track();
                a->set_cid(bytes(m.cid));
                a->set_name(bytes(m.name));
                a->set_type(wire<livekit::TrackType>(m.kind));
                a->set_source(wire<livekit::TrackSource>(m.source));
                a->set_width(m.width);
                a->set_height(m.height);
                a->set_muted(m.muted);
                a->set_disable_dtx(m.disableDtx);
                a->set_disable_red(m.disableRed);
                a->set_stereo(m.stereo);
            } else if constexpr (std::is_same_v<T, MuteTrack>) {
                r.mutable_mute()->set_sid(bytes(m.sid));
                r.mutable_mute()->set_muted(m.muted);
            } else if constexpr (std::is_same_v<T, UpdateSubscription>) {
                livekit::UpdateSubscription* s = r.mutable_subscription();
                for (const QString& sid : m.trackSids) s->add_track_sids(bytes(sid));
                s->set_subscribe(m.subscribe);
            } else if constexpr (std::is_same_v<T, UpdateTrackSettings>) {
                livekit::UpdateTrackSettings* s = r.mutable_track_setting();
                for (const QString& sid : m.trackSids) s->add_track_sids(bytes(sid));
                s->set_disabled(m.disabled);
                s->set_quality(wire<livekit::VideoQuality>(m.quality));
                s->set_width(m.width);
                s->set_height(m.height);
                s->set_fps(m.fps);
            } else if constexpr (std::is_same_v<T, Leave>) {
                leaveTo(m, r.mutable_leave());
            } else if constexpr (std::is_same_v<T, Ping>) {
                r.mutable_ping_req()->set_timestamp(m.timestamp);
                r.mutable_ping_req()->set_rtt(m.rtt);
            } else {
                static_assert(kAlwaysFalse<T>, "a request kind without an encoding");
            }
        },
        request);
    return serialized(r);
}

// One branch for each Response alternative. The fuzz target checks that encoding a decoded
// response, decoding that encoding, and encoding again gives the same bytes.
QByteArray encodeResponse(const Response& response) {
    livekit::SignalResponse r;
    std::visit(
        [&r](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, JoinResponse>) {
                livekit::JoinResponse* j = r.mutable_join();
                roomTo(m.room, j->mutable_room());
                participantTo(m.participant, j->mutable_participant());
                // Other participants keep their order, and each is written with participantTo,
                // just like the local one.
                for (const Participant& p : m.otherParticipants) participantTo(p, j->add_other_participants());
                j->set_server_version(bytes(m.serverVersion));
                j->set_server_region(bytes(m.serverRegion));
                for (const IceServer& s : m.iceServers) {
                    livekit::ICEServer* ice = j->add_ice_servers();
                    for (const QString& url : s.urls) ice->add_urls(bytes(url));
                    ice->set_username(bytes(s.username));
                    ice->set_credential(bytes(s.credential));
                }
                j->set_subscriber_primary(m.subscriberPrimary);
                j->set_ping_timeout(m.pingTimeoutSec);
                j->set_ping_interval(m.pingIntervalSec);
            } else if constexpr (std::is_same_v<T, ParticipantUpdate>) {
                livekit::ParticipantUpdate* u = r.mutable_update();
                for (const Participant& p : m.participants) participantTo(p, u->add_participants());
            } else if constexpr (std::is_same_v<T, TrackPublished>) {
                r.mutable_track_published()->set_cid(bytes(m.cid));
                trackTo(m.track, r.mutable_track_published()->mutable_track());
            } else if constexpr (std::is_same_v<T, TrackUnpublished>) {
                r.mutable_track_unpublished()->set_track_sid(bytes(m.trackSid));
            } else if constexpr (std::is_same_v<T, MuteTrack>) {
                r.mutable_mute()->set_sid(bytes(m.sid));
                r.mutable_mute()->set_muted(m.muted);
            } else if constexpr (std::is_same_v<T, SpeakersChanged>) {
                livekit::SpeakersChanged* s = r.mutable_speakers_changed();
                for (const Speaker& speaker : m.speakers) {
                    livekit::SpeakerInfo* info = s->add_speakers();
                    info->set_sid(bytes(speaker.participantSid));
                    // The level goes out as held, so a decoded level is already within 0..1.
                    info->set_level(speaker.level);
                    info->set_active(speaker.active);
                }
            } else if constexpr (std::is_same_v<T, ConnectionQualityUpdate>) {
                livekit::ConnectionQualityUpdate* q = r.mutable_connection_quality();
                for (const QualityInfo& update : m.updates) {
                    livekit::ConnectionQualityInfo* info = q->add_updates();
                    info->set_participant_sid(bytes(update.participantSid));
                    info->set_quality(wire<livekit::ConnectionQuality>(update.quality));
                    info->set_score(update.score);
                }
            } else if constexpr (std::is_same_v<T, Leave>) {
                leaveTo(m, r.mutable_leave());
            } else if constexpr (std::is_same_v<T, RefreshToken>) {
                r.set_refresh_token(bytes(m.token));
            } else if constexpr (std::is_same_v<T, Pong>) {
                r.mutable_pong_resp()->set_last_ping_timestamp(m.lastPingTimestamp);
                r.mutable_pong_resp()->set_timestamp(m.timestamp);
            } else {
                static_assert(kAlwaysFalse<T>, "a response kind without an encoding");
            }
        },
        response);
    return serialized(r);
}

} // namespace vl::room::signal
