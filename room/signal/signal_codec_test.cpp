/*
 * Checks the signalling codec from both ends. Values that are encoded and decoded again must
 * compare equal. Bytes built with the protocol's generated types must decode to the expected
 * values, and the codec's own output must parse into the expected protocol fields. The failure
 * tests feed malformed, oversized, kindless, unknown and unusable messages, and check the
 * DecodeProblem, that no value comes back, and what the log holds. The helpers build fully
 * populated values, so an equality check notices any field the codec loses.
 */
#include "room/signal/signal_codec.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/qt_printers.h"
#include "livekit_rtc.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vl::room::signal {
namespace {

using bridge::testing::LogCapture;

// Serializes a generated protocol message into the bytes the codec reads, without going through
// encodeResponse or encodeRequest, so decoding is tested against the protocol itself rather than
// against the codec's own encoder.
QByteArray wireBytes(const google::protobuf::Message& m) {
    const std::string s = m.SerializeAsString();
    // The explicit length keeps zero bytes inside the serialized message, which a constructor
    // reading a C string would cut at the first one.
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Every Track field is set away from its default, so a round trip that drops or swaps any of them
// fails the equality check.
Track camera() {
    Track t;
    t.sid = QStringLiteral("TR_cam");
    t.name = QStringLiteral("camera");
    t.kind = TrackKind::Video;
    t.source = TrackSource::Camera;
    t.muted = true;
    t.width = 1280;
    t.height = 720;
    t.simulcast = true;
    t.mimeType = QStringLiteral("video/VP8");
    return t;
}

// Only sid, kind and source are set and the rest stays at defaults, covering an audio track whose
// name, size and codec string are empty.
Track microphone() {
    Track t;
    t.sid = QStringLiteral("TR_mic");
    t.kind = TrackKind::Audio;
    t.source = TrackSource::Microphone;
    return t;
}

// The version parameter lets one update carry different versions of the same sid. The joined time
// has a nonzero millisecond part, so a round trip must keep milliseconds, not only seconds. The
// display name is non-ASCII so UTF-8 strings are exercised.
Participant participant(const QString& sid, const QString& identity, quint32 version) {
    Participant p;
    p.sid = sid;
    p.identity = identity;
    p.name = QStringLiteral("Nguyễn Thị Hoa");
    p.metadata = QStringLiteral("{\"role\":\"student\"}");
    p.state = ParticipantState::Active;
    p.version = version;
    p.joinedAtMs = 1'700'000'000'123;
    p.isPublisher = true;
    p.tracks = {camera(), microphone()};
    p.disconnectReason = DisconnectReason::Unknown;
    return p;
}

// A join response with every field set: the local participant's permission, two other participants
// and one ICE server with a username and credential.
JoinResponse joinResponse() {
    JoinResponse j;
    j.room.sid = QStringLiteral("RM_1");
    j.room.name = QStringLiteral("class-42");
    j.room.metadata = QStringLiteral("m");
    j.room.numParticipants = 3;
    j.room.numPublishers = 2;
    j.room.maxParticipants = 60;
    j.room.creationTimeMs = 1'700'000'000'456;
    j.room.activeRecording = true;
    j.participant = participant(QStringLiteral("PA_me"), QStringLiteral("teacher-1"), 2);
    // The aggregate order is canSubscribe, canPublish, canPublishData, canPublishSources, hidden,
    // so this allows camera and microphone with hidden off.
    j.participant.permission = Permission{true, true, true, {TrackSource::Camera, TrackSource::Microphone}, false};
    j.otherParticipants = {participant(QStringLiteral("PA_a"), QStringLiteral("student-1"), 5),
                           participant(QStringLiteral("PA_b"), QStringLiteral("student-2"), 1)};
    // The second other participant differs in state and has no tracks, so an empty track list must
    // round trip as well.
    j.otherParticipants[1].state = ParticipantState::Joining;
    j.otherParticipants[1].tracks.clear();
    j.serverVersion = QStringLiteral("1.8.0");
    j.serverRegion = QStringLiteral("local");
    j.iceServers = {IceServer{{QStringLiteral("turn:127.0.0.1:3478")}, QStringLiteral("u"), QStringLiteral("c")}};
    j.subscriberPrimary = true;
    j.pingTimeoutSec = 15;
    j.pingIntervalSec = 5;
    return j;
}

// --- Round trips ------------------------------------------------------------------------------------

struct ResponseCase {
    const char* name;
    Response message;
};

TEST(SignalCodec, EveryResponseKindSurvivesARoundTrip) {
    Participant left = participant(QStringLiteral("PA_a"), QStringLiteral("student-1"), 9);
    left.state = ParticipantState::Disconnected;
    left.disconnectReason = DisconnectReason::ParticipantRemoved;
    // "empty update" and "pong at zero" show that a kind whose fields are all empty or zero still
    // decodes as that kind rather than as NoKind. The two mutes and three leaves cover both
    // boolean values and each LeaveAction.
    const ResponseCase cases[] = {
        {"join", joinResponse()},
        {"update", ParticipantUpdate{{participant(QStringLiteral("PA_a"), QStringLiteral("student-1"), 6), left}}},
        {"empty update", ParticipantUpdate{}},
        {"track_published", TrackPublished{QStringLiteral("cid-1"), camera()}},
        {"track_unpublished", TrackUnpublished{QStringLiteral("TR_cam")}},
        {"mute", MuteTrack{QStringLiteral("TR_mic"), true}},
        {"unmute", MuteTrack{QStringLiteral("TR_mic"), false}},
        {"speakers_changed",
         SpeakersChanged{{Speaker{QStringLiteral("PA_a"), 0.75f, true}, Speaker{QStringLiteral("PA_b"), 0.f, false}}}},
        {"connection_quality",
         ConnectionQualityUpdate{{QualityInfo{QStringLiteral("PA_a"), ConnectionQuality::Excellent, 4.5f},
                                  QualityInfo{QStringLiteral("PA_b"), ConnectionQuality::Lost, 0.f}}}},
        {"leave", Leave{true, DisconnectReason::DuplicateIdentity, LeaveAction::Reconnect}},
        {"leave, room deleted", Leave{false, DisconnectReason::RoomDeleted, LeaveAction::Disconnect}},
        {"leave, resume", Leave{true, DisconnectReason::Unknown, LeaveAction::Resume}},
        {"refresh_token", RefreshToken{QStringLiteral("eyJhbGciOi.new")}},
        {"pong", Pong{1'700'000'000'000, 1'700'000'000'020}},
        {"pong at zero", Pong{0, 0}},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encodeResponse(c.message);
        const Decoded<Response> decoded = decodeResponse(bytes);
        ASSERT_TRUE(decoded.ok());
        // Comparing the alternative index first reports a wrong kind on its own, so a failure
        // shows whether the kind or only a field was lost before the full equality below.
        EXPECT_EQ(decoded.message->index(), c.message.index());
        EXPECT_TRUE(*decoded.message == c.message);
    }
}

struct RequestCase {
    const char* name;
    Request message;
};

TEST(SignalCodec, EveryRequestKindSurvivesARoundTrip) {
    AddTrack add;
    add.cid = QStringLiteral("cid-1");
    add.name = QStringLiteral("camera");
    add.kind = TrackKind::Video;
    add.source = TrackSource::Camera;
    add.width = 640;
    add.height = 360;
    add.muted = true;
    AddTrack mic;
    mic.cid = QStringLiteral("cid-2");
    mic.kind = TrackKind::Audio;
    mic.source = TrackSource::Microphone;
    mic.disableDtx = true;
    mic.disableRed = true;
    mic.stereo = true;
    // The two AddTracks split the video fields (size, muted) from the audio switches (DTX, RED,
    // stereo). The settings cases cover a paused track with all numbers zero and a live one with a
    // size and frame rate.
    const RequestCase cases[] = {
        {"add_track video", add},
        {"add_track audio", mic},
        {"mute", MuteTrack{QStringLiteral("TR_mic"), true}},
        {"subscription", UpdateSubscription{{QStringLiteral("TR_a"), QStringLiteral("TR_b")}, true}},
        {"unsubscribe", UpdateSubscription{{QStringLiteral("TR_a")}, false}},
        {"video off", UpdateTrackSettings{{QStringLiteral("TR_cam")}, true, VideoQuality::Low, 0, 0, 0}},
        {"video on", UpdateTrackSettings{{QStringLiteral("TR_cam")}, false, VideoQuality::High, 320, 180, 15}},
        {"leave", Leave{false, DisconnectReason::ClientInitiated, LeaveAction::Disconnect}},
        {"ping", Ping{1'700'000'000'000, 42}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's decoder reads the participant's encoder output, the same pairing used
        // between the two sides.
        const Decoded<Request> decoded = decodeRequest(encodeRequest(c.message));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.message->index(), c.message.index());
        EXPECT_TRUE(*decoded.message == c.message);
    }
}

// --- The protocol's own fields (independent of our encoder) ---------------------------------------

TEST(SignalCodec, RequestsLandInTheProtocolsFields) {
    // One message object is reused; ParseFromString clears it first, so each block sees only the
    // request just encoded.
    livekit::SignalRequest r;
    // The Leave is built without an action, so its default Disconnect must come out as the
    // protocol's DISCONNECT.
    ASSERT_TRUE(r.ParseFromString(encodeRequest(Leave{false, DisconnectReason::ClientInitiated}).toStdString()));
    ASSERT_EQ(r.message_case(), livekit::SignalRequest::kLeave);
    EXPECT_EQ(r.leave().reason(), livekit::CLIENT_INITIATED);
    EXPECT_EQ(r.leave().action(), livekit::LeaveRequest_Action_DISCONNECT);

    ASSERT_TRUE(r.ParseFromString(encodeRequest(MuteTrack{QStringLiteral("TR_mic"), true}).toStdString()));
    ASSERT_EQ(r.message_case(), livekit::SignalRequest::kMute);
    EXPECT_EQ(r.mute().sid(), "TR_mic");
    EXPECT_TRUE(r.mute().muted());

    ASSERT_TRUE(r.ParseFromString(
        encodeRequest(UpdateTrackSettings{{QStringLiteral("TR_cam")}, true, VideoQuality::Medium, 1, 2, 3}).toStdString()));
    ASSERT_EQ(r.message_case(), livekit::SignalRequest::kTrackSetting);
    EXPECT_TRUE(r.track_setting().disabled());
    EXPECT_EQ(r.track_setting().quality(), livekit::MEDIUM);
    EXPECT_EQ(r.track_setting().track_sids(0), "TR_cam");

    AddTrack add;
    add.cid = QStringLiteral("cid-9");
    add.kind = TrackKind::Video;
    add.source = TrackSource::ScreenShare;
    add.width = 1920;
    add.height = 1080;
    ASSERT_TRUE(r.ParseFromString(encodeRequest(add).toStdString()));
    ASSERT_EQ(r.message_case(), livekit::SignalRequest::kAddTrack);
    EXPECT_EQ(r.add_track().cid(), "cid-9");
    EXPECT_EQ(r.add_track().type(), livekit::VIDEO);
    EXPECT_EQ(r.add_track().source(), livekit::SCREEN_SHARE);
    EXPECT_EQ(r.add_track().width(), 1920u);
    EXPECT_EQ(r.add_track().height(), 1080u);

    ASSERT_TRUE(r.ParseFromString(encodeRequest(Ping{77, 12}).toStdString()));
    ASSERT_EQ(r.message_case(), livekit::SignalRequest::kPingReq);
    EXPECT_EQ(r.ping_req().timestamp(), 77);
    EXPECT_EQ(r.ping_req().rtt(), 12);
}

TEST(SignalCodec, DecodesAJoinBuiltWithTheProtocolsTypes) {
    livekit::SignalResponse r;
    livekit::JoinResponse* j = r.mutable_join();
    j->mutable_room()->set_sid("RM_1");
    j->mutable_room()->set_name("class-42");
    j->mutable_room()->set_creation_time(1'700'000'000);  // an older server: seconds only
    // Room has no field for a TURN password, so this value is read past and never reaches the
    // decoded result.
    j->mutable_room()->set_turn_password("not ours to keep");
    livekit::ParticipantInfo* me = j->mutable_participant();
    me->set_sid("PA_me");
    me->set_identity("teacher-1");
    me->set_name("Cô Hoa");
    me->set_state(livekit::ParticipantInfo_State_JOINED);
    me->set_version(4);
    me->set_joined_at(1'700'000'001);
    me->mutable_permission()->set_can_publish(true);
    me->mutable_permission()->add_can_publish_sources(livekit::MICROPHONE);
    livekit::ParticipantInfo* other = j->add_other_participants();
    other->set_sid("PA_a");
    other->set_identity("student-1");
    other->set_state(livekit::ParticipantInfo_State_ACTIVE);
    livekit::TrackInfo* t = other->add_tracks();
    t->set_sid("TR_1");
    t->set_type(livekit::VIDEO);
    t->set_source(livekit::SCREEN_SHARE);
    t->set_muted(true);
    j->set_ping_interval(5);
    j->set_ping_timeout(15);

    const Decoded<Response> decoded = decodeResponse(wireBytes(r));
    ASSERT_TRUE(decoded.ok());
    // get_if returns null for any alternative other than JoinResponse, and the ASSERT_NE stops the
    // test before that null would be dereferenced.
    const auto* join = std::get_if<JoinResponse>(&*decoded.message);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->room.sid, QStringLiteral("RM_1"));
    // Seconds become milliseconds: 1,700,000,000 s times 1000 gives 1,700,000,000,000 ms.
    // joined_at maps the same way, 1,700,000,001 to 1,700,000,001,000.
    EXPECT_EQ(join->room.creationTimeMs, 1'700'000'000'000);
    EXPECT_EQ(join->participant.identity, QStringLiteral("teacher-1"));
    EXPECT_EQ(join->participant.name, QStringLiteral("Cô Hoa"));
    EXPECT_EQ(join->participant.state, ParticipantState::Joined);
    EXPECT_EQ(join->participant.version, 4u);
    EXPECT_EQ(join->participant.joinedAtMs, 1'700'000'001'000);
    ASSERT_TRUE(join->participant.permission.has_value());
    EXPECT_TRUE(join->participant.permission->canPublish);
    EXPECT_EQ(join->participant.permission->canPublishSources, QList<TrackSource>{TrackSource::Microphone});
    ASSERT_EQ(join->otherParticipants.size(), 1);
    ASSERT_EQ(join->otherParticipants[0].tracks.size(), 1);
    const Track& track = join->otherParticipants[0].tracks[0];
    EXPECT_EQ(track.kind, TrackKind::Video);
    EXPECT_EQ(track.source, TrackSource::ScreenShare);
    EXPECT_TRUE(track.muted);
    EXPECT_EQ(join->pingIntervalSec, 5);
    EXPECT_EQ(join->pingTimeoutSec, 15);
}

// In the single-number forms, that number becomes the timestamp of the pong or ping, and the
// second field, absent on the wire, decodes as 0. For example, pong 1234 gives Pong{1234, 0}.
TEST(SignalCodec, TheOlderPingAndPongFormsAreUnderstood) {
    livekit::SignalResponse pong;
    pong.set_pong(1234);
    const Decoded<Response> r = decodeResponse(wireBytes(pong));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(*r.message == Response(Pong{1234, 0}));

    livekit::SignalRequest ping;
    ping.set_ping(5678);
    const Decoded<Request> q = decodeRequest(wireBytes(ping));
    ASSERT_TRUE(q.ok());
    EXPECT_TRUE(*q.message == Request(Ping{5678, 0}));
}

// --- What is not taken ------------------------------------------------------------------------------

TEST(SignalCodec, BytesThatAreNotAMessageFailWithoutAValue) {
    // A string field whose last byte is made invalid UTF-8: the mute's track sid, on either side.
    const auto invalidUtf8 = [](google::protobuf::Message&& m) {
        std::string s = m.SerializeAsString();
        // 0xff never occurs in valid UTF-8. Only one byte is changed, so the length prefix still
        // fits and the parse fails on the string check alone, not on the message's structure.
        s.back() = '\xff';
        return QByteArray::fromStdString(s);
    };
    livekit::SignalResponse responseMute;
    responseMute.mutable_mute()->set_sid("TR_1");
    livekit::SignalRequest requestMute;
    requestMute.mutable_mute()->set_sid("TR_1");

    // Each case holds a response and a request byte string, so both decoders are held to the same
    // kind of damage.
    const struct {
        const char* name;
        QByteArray response;
        QByteArray request;
        DecodeProblem problem;
    } cases[] = {
        {"a truncated varint", QByteArray("\x08\xff", 2), QByteArray("\x08\xff", 2), DecodeProblem::Malformed},
        {"a length past the end", QByteArray("\x0a\x10\x01", 3), QByteArray("\x0a\x10\x01", 3),
         DecodeProblem::Malformed},
        {"an end-group tag without a group", QByteArray("\x0c", 1), QByteArray("\x0c", 1), DecodeProblem::Malformed},
        {"field number zero", QByteArray("\x00\x01", 2), QByteArray("\x00\x01", 2), DecodeProblem::Malformed},
        {"invalid UTF-8 in a string", invalidUtf8(std::move(responseMute)), invalidUtf8(std::move(requestMute)),
         DecodeProblem::Malformed},
        {"over the size cap", QByteArray(qsizetype(kMaxSignalMessageBytes) + 1, '\0'),
         QByteArray(qsizetype(kMaxSignalMessageBytes) + 1, '\0'), DecodeProblem::TooLarge},
    };
    // The size-cap case is all zero bytes, which would otherwise fail as field number zero;
    // getting TooLarge shows the size is checked before any parsing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps one case's log lines from satisfying the next case's
        // check.
        LogCapture log;
        const Decoded<Response> r = decodeResponse(c.response);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_TRUE(r.failed());
        EXPECT_FALSE(r.message.has_value());
        EXPECT_TRUE(log.text().contains(QStringLiteral("[signal] response dropped")));
        // The request decode logs into the same capture, so the check after it looks for the
        // request's own "dropped" wording.
        const Decoded<Request> q = decodeRequest(c.request);
        EXPECT_EQ(q.problem, c.problem);
        EXPECT_FALSE(q.message.has_value());
        EXPECT_TRUE(log.text().contains(QStringLiteral("[signal] request dropped")));
    }
}

TEST(SignalCodec, KindsNotTakenAreIgnoredWithALogLine) {
    livekit::SignalResponse roomUpdate;
    roomUpdate.mutable_room_update()->mutable_room()->set_name("x");
    livekit::SignalResponse offer;
    offer.mutable_offer()->set_sdp("v=0");
    // A kind from a newer protocol: field 99 of SignalResponse, a length-delimited body.
    const QByteArray unknownKind("\x9a\x06\x03\x08\x01\x10", 6);

    const struct {
        const char* name;
        QByteArray bytes;
        DecodeProblem problem;
        const char* logged;
    } cases[] = {
        {"no kind at all", QByteArray(), DecodeProblem::NoKind, "no message kind"},
        {"an unknown oneof case", unknownKind, DecodeProblem::UnknownKind, "does not know"},
        {"room_update", wireBytes(roomUpdate), DecodeProblem::UnhandledKind, "room_update"},
        {"offer", wireBytes(offer), DecodeProblem::UnhandledKind, "offer"},
    };
    // The empty byte string parses as a message with no kind set, so it is NoKind rather than
    // Malformed. room_update and offer are known kinds with no use here, and each is logged by its
    // name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Decoded<Response> r = decodeResponse(c.bytes);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_TRUE(r.ignored());
        EXPECT_FALSE(r.failed());
        EXPECT_FALSE(r.message.has_value());
        // If the wording is missing, the whole captured log is printed alongside the failure.
        EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
    }

    livekit::SignalRequest trickle;
    trickle.mutable_trickle()->set_candidateinit("{}");
    // On the request side, a trickle message is a known kind this program has no use for.
    EXPECT_EQ(decodeRequest(wireBytes(trickle)).problem, DecodeProblem::UnhandledKind);
    // A request whose kind this program does not know is UnknownKind on this side too.
    EXPECT_EQ(decodeRequest(QByteArray("\x9a\x06\x00", 3)).problem, DecodeProblem::UnknownKind);
}

TEST(SignalCodec, MessagesWithoutWhatTheirKindNeedsAreUnusable) {
    livekit::SignalResponse noLocal;
    noLocal.mutable_join()->mutable_room()->set_sid("RM_1");
    livekit::SignalResponse localWithoutIdentity;
    // A local participant with a sid but no identity makes the join as unusable as having no local
    // participant at all.
    localWithoutIdentity.mutable_join()->mutable_participant()->set_sid("PA_me");
    livekit::SignalResponse muteWithoutSid;
    muteWithoutSid.mutable_mute()->set_muted(true);
    livekit::SignalResponse publishedUnknownType;
    publishedUnknownType.mutable_track_published()->set_cid("cid-1");
    publishedUnknownType.mutable_track_published()->mutable_track()->set_sid("TR_1");
    // The generated enum keeps an out-of-range value. Since a TrackPublished carries a single
    // track, its unknown type makes the whole message Unusable instead of dropping one entry.
    publishedUnknownType.mutable_track_published()->mutable_track()->set_type(static_cast<livekit::TrackType>(9));
    livekit::SignalResponse publishedWithoutCid;
    publishedWithoutCid.mutable_track_published()->mutable_track()->set_sid("TR_1");
    livekit::SignalResponse unpublishedWithoutSid;
    // Creating the empty submessage still sets the kind, so the decoder sees track_unpublished
    // with an empty sid and reports Unusable, not NoKind.
    unpublishedWithoutSid.mutable_track_unpublished();
    livekit::SignalResponse emptyToken;
    // A oneof string keeps its presence even when empty, so the kind arrives and the empty token
    // is what makes it Unusable.
    emptyToken.set_refresh_token("");

    const struct {
        const char* name;
        QByteArray bytes;
    } responses[] = {
        {"join without a local participant", wireBytes(noLocal)},
        {"join whose local participant has no identity", wireBytes(localWithoutIdentity)},
        {"mute without a track", wireBytes(muteWithoutSid)},
        {"published track of an unknown type", wireBytes(publishedUnknownType)},
        {"published track without the cid", wireBytes(publishedWithoutCid)},
        {"unpublished without a track", wireBytes(unpublishedWithoutSid)},
        {"an empty refresh token", wireBytes(emptyToken)},
    };
    for (const auto& c : responses) {
        SCOPED_TRACE(c.name);
        const Decoded<Response> r = decodeResponse(c.bytes);
        EXPECT_EQ(r.problem, DecodeProblem::Unusable);
        EXPECT_FALSE(r.message.has_value());
    }

    livekit::SignalRequest addWithoutCid;
    addWithoutCid.mutable_add_track()->set_name("camera");
    livekit::SignalRequest settingUnknownQuality;
    // Unlike an unknown track source, an unknown video quality is not mapped to a fallback value:
    // the whole request is Unusable.
    settingUnknownQuality.mutable_track_setting()->set_quality(static_cast<livekit::VideoQuality>(12));
    EXPECT_EQ(decodeRequest(wireBytes(addWithoutCid)).problem, DecodeProblem::Unusable);
    EXPECT_EQ(decodeRequest(wireBytes(settingUnknownQuality)).problem, DecodeProblem::Unusable);
    // The encoder writes a sid-less mute without complaint; only the decoder refuses it.
    EXPECT_EQ(decodeRequest(encodeRequest(MuteTrack{})).problem, DecodeProblem::Unusable);
}

// Of three participants only the third is kept: the first has no sid and the second an unknown
// state. Of its three tracks only the last survives, with its unknown source mapped to Unknown.
// Its unknown disconnect reason likewise becomes Unknown.
TEST(SignalCodec, UnusableEntriesAreLeftOutAndTheRestKept) {
    livekit::SignalResponse r;
    livekit::ParticipantUpdate* u = r.mutable_update();
    u->add_participants()->set_identity("no-sid");
    livekit::ParticipantInfo* unknownState = u->add_participants();
    unknownState->set_sid("PA_x");
    unknownState->set_identity("x");
    unknownState->set_state(static_cast<livekit::ParticipantInfo_State>(40));
    livekit::ParticipantInfo* good = u->add_participants();
    good->set_sid("PA_a");
    good->set_identity("student-1");
    good->set_state(livekit::ParticipantInfo_State_ACTIVE);
    good->set_disconnect_reason(static_cast<livekit::DisconnectReason>(99));
    good->add_tracks()->set_type(livekit::AUDIO);  // no sid
    livekit::TrackInfo* unknownType = good->add_tracks();
    unknownType->set_sid("TR_u");
    unknownType->set_type(static_cast<livekit::TrackType>(7));
    livekit::TrackInfo* unknownSource = good->add_tracks();
    unknownSource->set_sid("TR_s");
    unknownSource->set_type(livekit::VIDEO);
    unknownSource->set_source(static_cast<livekit::TrackSource>(31));

    LogCapture log;
    const Decoded<Response> decoded = decodeResponse(wireBytes(r));
    ASSERT_TRUE(decoded.ok());
    const auto& update = std::get<ParticipantUpdate>(*decoded.message);
    ASSERT_EQ(update.participants.size(), 1);
    const Participant& p = update.participants[0];
    EXPECT_EQ(p.sid, QStringLiteral("PA_a"));
    EXPECT_EQ(p.disconnectReason, DisconnectReason::Unknown);
    ASSERT_EQ(p.tracks.size(), 1);
    EXPECT_EQ(p.tracks[0].sid, QStringLiteral("TR_s"));
    EXPECT_EQ(p.tracks[0].source, TrackSource::Unknown);
    // The four lines come from dropped entries only; the mapped source and the mapped reason add
    // no line.
    EXPECT_EQ(log.lines().size(), 4) << log.text().toStdString();  // two participants, two tracks
}

TEST(SignalCodec, LeaveWithValuesFromANewerServer) {
    livekit::SignalResponse r;
    r.mutable_leave()->set_can_reconnect(true);
    r.mutable_leave()->set_reason(static_cast<livekit::DisconnectReason>(250));
    r.mutable_leave()->set_action(static_cast<livekit::LeaveRequest_Action>(8));
    const Decoded<Response> decoded = decodeResponse(wireBytes(r));
    ASSERT_TRUE(decoded.ok());
    // An unknown action is a plain disconnect: the participant leaves rather than guessing.
    EXPECT_TRUE(*decoded.message == Response(Leave{true, DisconnectReason::Unknown, LeaveAction::Disconnect}));
}

TEST(SignalCodec, SpeakerLevelsAndQualityScoresAreUsableNumbers) {
    livekit::SignalResponse speakers;
    const float levels[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.f,
                            -1.f, 0.4f};
    for (float level : levels) {
        livekit::SpeakerInfo* s = speakers.mutable_speakers_changed()->add_speakers();
        s->set_sid("PA_a");
        s->set_level(level);
    }
    speakers.mutable_speakers_changed()->add_speakers()->set_level(0.5f);  // no sid
    const Decoded<Response> decoded = decodeResponse(wireBytes(speakers));
    ASSERT_TRUE(decoded.ok());
    const auto& changed = std::get<SpeakersChanged>(*decoded.message);
    ASSERT_EQ(changed.speakers.size(), 5);
    // Each level is made usable. NaN and infinity become 0, 3 is clamped to 1, -1 to 0, and 0.4
    // passes through. The sixth speaker has no sid and is dropped, leaving five.
    const float expected[] = {0.f, 0.f, 1.f, 0.f, 0.4f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(changed.speakers[i].level, expected[i]) << i;

    livekit::SignalResponse quality;
    livekit::ConnectionQualityInfo* q = quality.mutable_connection_quality()->add_updates();
    q->set_participant_sid("PA_a");
    q->set_quality(livekit::GOOD);
    // A NaN score decodes as 0. The second update has a quality level outside the known ones and
    // is dropped, so one update remains.
    q->set_score(std::numeric_limits<float>::quiet_NaN());
    livekit::ConnectionQualityInfo* unknownLevel = quality.mutable_connection_quality()->add_updates();
    unknownLevel->set_participant_sid("PA_b");
    unknownLevel->set_quality(static_cast<livekit::ConnectionQuality>(6));
    const Decoded<Response> qd = decodeResponse(wireBytes(quality));
    ASSERT_TRUE(qd.ok());
    const auto& updates = std::get<ConnectionQualityUpdate>(*qd.message).updates;
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].quality, ConnectionQuality::Good);
    EXPECT_EQ(updates[0].score, 0.f);
}

TEST(SignalCodec, OnlyUnknownPublishSourcesAllowNothing) {
    livekit::SignalResponse r;
    livekit::ParticipantInfo* p = r.mutable_update()->add_participants();
    p->set_sid("PA_a");
    p->set_identity("student-1");
    p->mutable_permission()->set_can_publish(true);
    p->mutable_permission()->add_can_publish_sources(static_cast<livekit::TrackSource>(20));
    const Decoded<Response> decoded = decodeResponse(wireBytes(r));
    ASSERT_TRUE(decoded.ok());
    const Participant& out = std::get<ParticipantUpdate>(*decoded.message).participants.at(0);
    ASSERT_TRUE(out.permission.has_value());
    // The header reads an empty canPublishSources as every source. Emptying a list of only unknown
    // sources would therefore allow everything, so the decoder clears canPublish as well.
    EXPECT_FALSE(out.permission->canPublish);
    EXPECT_TRUE(out.permission->canPublishSources.isEmpty());
}

TEST(SignalCodec, TokensAndCredentialsNeverReachTheLog) {
    const QString token = QStringLiteral("tok-4f9a-secret");
    const QByteArray refresh = encodeResponse(RefreshToken{token});
    JoinResponse join = joinResponse();
    join.iceServers = {IceServer{{QStringLiteral("turn:x")}, QStringLiteral("u"), token}};
    // A default Participant has no sid, so decoding the join drops it with a log line, giving the
    // log real content to check.
    join.otherParticipants.append(Participant{});  // left out with a log line
    const QByteArray joinBytes = encodeResponse(join);

    // The token appears both as a refresh token and as an ICE credential. The successful decodes
    // and the failing ones on damaged copies must all leave log lines that never show it.
    LogCapture log;
    ASSERT_TRUE(decodeResponse(refresh).ok());
    ASSERT_TRUE(decodeResponse(joinBytes).ok());
    // Cutting three bytes ends the message inside the token string, so a failure line that quoted
    // the content would carry part of the token.
    EXPECT_TRUE(decodeResponse(refresh.left(refresh.size() - 3)).failed());
    // Bytes appended after a complete message make the decode fail, so a valid token followed by
    // garbage must still be logged without it.
    EXPECT_TRUE(decodeResponse(refresh + QByteArray("\x0a\xff", 2)).failed());
    EXPECT_TRUE(decodeResponse(joinBytes.left(joinBytes.size() / 2)).failed());
    // Requiring some log output makes sure the token's absence is checked against real lines, not
    // against an empty log.
    EXPECT_FALSE(log.lines().isEmpty());
    EXPECT_FALSE(log.text().contains(QStringLiteral("tok-4f9a"))) << log.text().toStdString();
    // kindName yields only the kind's name, the one form the header allows a log line to use.
    EXPECT_EQ(kindName(Response(RefreshToken{token})), QStringLiteral("refresh_token"));
}

} // namespace
} // namespace vl::room::signal
