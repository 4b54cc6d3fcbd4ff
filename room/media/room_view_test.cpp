/*
 * Builds participants and publications by hand to test the mapping to network levels, participant
 * views and whole room views, including which states empty the view and when blocked audio is
 * offered.
 */
#include "room/media/room_view.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// The sid is made from the source's enum value, so each source gets a distinct sid within one
// participant; an empty track text stands for a publication not yet subscribed.
TrackPublication pub(TrackSource source, bool muted, const char* track = "") {
    TrackPublication p;
    p.sid = QStringLiteral("PUB_%1").arg(int(source));
    p.source = source;
    p.muted = muted;
    p.track = {QString::fromUtf8(track)};
    return p;
}

// Speaking and quality default to not speaking and Unknown, so unscored participants map to no
// network level.
RoomParticipant person(const char* id, std::vector<TrackPublication> pubs, bool speaking = false,
                       ConnectionQuality q = ConnectionQuality::Unknown) {
    RoomParticipant p;
    p.identity = QString::fromUtf8(id);
    p.name = QStringLiteral("Tên ") + p.identity;
    p.publications = std::move(pubs);
    p.isSpeaking = speaking;
    p.quality = q;
    return p;
}

TEST(RoomView, NetLevelFromTheServersScore) {
    EXPECT_EQ(netLevelFrom(ConnectionQuality::Excellent), 3);
    EXPECT_EQ(netLevelFrom(ConnectionQuality::Good), 2);
    EXPECT_EQ(netLevelFrom(ConnectionQuality::Poor), 1);
    EXPECT_EQ(netLevelFrom(ConnectionQuality::Lost), 1);
    EXPECT_EQ(netLevelFrom(ConnectionQuality::Unknown), std::nullopt);
}

TEST(RoomView, ParticipantFromItsPublications) {
    const struct {
        const char* what;
        RoomParticipant p;
        bool micOn, camOn;
        QString video;
        bool speaking;
    } cases[] = {
        {"nothing published", person("a", {}), false, false, "", false},
        {"mic and camera on",
         person("a", {pub(TrackSource::Microphone, false, "MIC"), pub(TrackSource::Camera, false, "CAM")}, true), true,
         true, "CAM", true},
        {"muted publications are off",
         person("a", {pub(TrackSource::Microphone, true, "MIC"), pub(TrackSource::Camera, true, "CAM")}, true), false,
         false, "", false},
        {"camera on but not yet subscribed", person("a", {pub(TrackSource::Camera, false)}), false, true, "", false},
        {"a screen share is not the camera", person("a", {pub(TrackSource::ScreenShare, false, "SCR")}), false, false,
         "", false},
    };
    // Each case checks the mic and camera flags, the camera track id (empty when none), speaking,
    // and that the name is copied.
    for (const auto& c : cases) {
        const ParticipantView v = participantView(c.p);
        EXPECT_EQ(v.micOn, c.micOn) << c.what;
        EXPECT_EQ(v.camOn, c.camOn) << c.what;
        EXPECT_EQ(v.videoTrack.id, c.video) << c.what;
        EXPECT_EQ(v.speaking, c.speaking) << c.what;
        EXPECT_EQ(v.name, c.p.name) << c.what;
    }
}

TEST(RoomView, BuiltFromTheSnapshot) {
    RoomParticipant me = person("me", {pub(TrackSource::Microphone, false, "MY_MIC")});
    me.isLocal = true;
    MediaRoom* room = reinterpret_cast<MediaRoom*>(0x1);
    RoomSnapshot s;
    s.state = RoomState::Connected;
    s.local = me;
    // b has a muted microphone with a track, c only a camera, d an unmuted microphone without a
    // track; only b's audio is expected.
    s.remotes = {person("b", {pub(TrackSource::Microphone, true, "B_MIC")}, false, ConnectionQuality::Good),
                 person("c", {pub(TrackSource::Camera, false, "C_CAM")}),
                 person("d", {pub(TrackSource::Microphone, false)})};
    // Playback refused while Connected is what sets audioBlocked.
    s.canPlaybackAudio = false;
    s.room = room;

    RoomView v = buildRoomView(s);
    ASSERT_TRUE(v.local);
    EXPECT_TRUE(v.local->isLocal);
    // Remotes keep the snapshot's order, and b's Good score becomes level 2.
    ASSERT_EQ(v.remotes.size(), 3u);
    EXPECT_EQ(v.remotes[0].identity, "b");
    EXPECT_EQ(v.remotes[0].quality, 2);
    EXPECT_EQ(v.remotes[1].identity, "c");
    // Muted microphones still play (silence); one without a track yet does not.
    EXPECT_EQ(v.remoteAudio, (std::vector<TrackHandle>{{"B_MIC"}}));
    EXPECT_EQ(v.remoteAudioOf, (std::vector<RemoteAudio>{{"b", {"B_MIC"}}}));
    EXPECT_TRUE(v.audioBlocked);
    EXPECT_EQ(v.room, room);

    // The same snapshot while reconnecting: audioBlocked depends on the state as well.
    s.state = RoomState::Reconnecting;
    EXPECT_FALSE(buildRoomView(s).audioBlocked) << "blocked audio is offered only while connected";

    // Idle and Failed keep only the state, even though the snapshot still holds participants and a
    // room.
    for (RoomState gone : {RoomState::Failed, RoomState::Idle}) {
        s.state = gone;
        v = buildRoomView(s);
        EXPECT_FALSE(v.local) << roomStateName(gone);
        EXPECT_TRUE(v.remotes.empty()) << roomStateName(gone);
        EXPECT_EQ(v.room, nullptr) << roomStateName(gone);
        EXPECT_FALSE(v.audioBlocked) << roomStateName(gone);
    }
}

} // namespace
} // namespace vl::room
