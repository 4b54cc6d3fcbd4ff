/*
 * Drives LiveMedia against a fake media room factory and fake time. inClass starts the media,
 * fills the fake room with a local teacher and numbered students, completes the connection and
 * sets a wall size. Tests then read the tile model and the receive-video requests the fake room
 * recorded. Advancing time by the quality and fallback constants fires their timers.
 */
#include "room/live/live_media.h"

#include "common/testing/fake_time.h"
#include "room/live/tile_pages.h"
#include "room/media/testing/fake_media_room.h"
#include "room/quality/quality_constants.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using testing::FakeMediaRoom;
using testing::FakeMediaRoomFactory;

RoomParticipant person(const QString& identity, const QString& name, bool local = false, bool camera = true) {
    RoomParticipant p;
    p.identity = identity;
    p.name = name;
    p.isLocal = local;
    // The camera's track id is "v-" plus the identity, which is what the tests expect as a tile's
    // videoTrack.
    p.publications.push_back({"MIC_" + identity, TrackSource::Microphone, "mic", false, {"a-" + identity}});
    if (camera) p.publications.push_back({"CAM_" + identity, TrackSource::Camera, "camera", false, {"v-" + identity}});
    return p;
}

class LiveMediaTest : public ::testing::Test {
protected:
    LiveMediaSetup setup() {
        LiveMediaSetup s;
        s.media.rooms = &rooms;
        s.media.clock = &time.clock();
        s.media.timers = &time;
        s.media.random = &random;
        // Only counts token requests; none of these tests answers one.
        s.media.askToken = [this](TokenReply) { ++asks; };
        s.media.origin = QUrl("http://127.0.0.1:8080");
        s.toast = [this](const QString& text) { toasts << text; };
        return s;
    }
    // In class with the teacher and `students` students, cameras on.
    FakeMediaRoom& inClass(int students) {
        media.start({"ws://127.0.0.1:8080", "media-token"});
        // The factory's last room is the one this start created.
        FakeMediaRoom& room = *rooms.last();
        room.setLocal(person("t-1", "Nguyễn Thu Hương", true));
        for (int i = 1; i <= students; ++i) room.addRemote(person(QStringLiteral("s-%1").arg(i), QStringLiteral("Học Sinh %1").arg(i)));
        room.completeConnect();
        media.setWallSize(1318, 700);  // 5 × 5
        // Advancing by zero runs the timers already due.
        time.advance(0);
        return room;
    }
    QStringList shownIds() {
        QStringList out;
        for (const Tile& t : media.tiles()->tiles())
            if (t.onPage) out << t.identity;
        return out;
    }
    const Tile& tile(const QString& identity) {
        for (const Tile& t : media.tiles()->tiles())
            if (t.identity == identity) return t;
        // An unknown identity gets one shared default Tile.
        static Tile none;
        return none;
    }
    // The last receive request per identity.
    std::map<QString, bool> receiving(FakeMediaRoom& room) {
        std::map<QString, bool> out;
        // operator[] on the result yields false for an identity never asked about, so EXPECT_FALSE
        // also passes when no request was made.
        for (const auto& [id, on] : room.receiveVideoCalls) out[id] = on;
        return out;
    }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    FakeMediaRoomFactory rooms;
    int asks = 0;
    QStringList toasts;
    // Declared last so it is built after the fakes its setup points to and destroyed before them.
    LiveMedia media{setup()};
};

TEST_F(LiveMediaTest, TheTeacherFirstThenTheStudentsByName) {
    inClass(2);
    ASSERT_EQ(media.tiles()->count(), 3);
    EXPECT_EQ(media.state(), "connected");
    const Tile& me = media.tiles()->tiles().front();
    EXPECT_TRUE(me.isLocal);
    EXPECT_EQ(me.initials, "NH");
    EXPECT_EQ(tile("s-2").name, "Học Sinh 2");
    EXPECT_TRUE(tile("s-2").camOn);
    EXPECT_EQ(tile("s-2").videoTrack, "v-s-2");
}

TEST_F(LiveMediaTest, OnlyThePageShownReceivesVideo) {
    FakeMediaRoom& room = inClass(24);
    // The smallest wall that fits two tiles each way; 25 tiles at 4 a page give 6 full pages and
    // one of a single tile.
    media.setWallSize(2 * kTileMinWidth + kTileGap, 2 * (kTileMinWidth * 9 / 16) + kTileGap);  // 2 × 2
    ASSERT_EQ(media.pageCount(), 7);  // 25 tiles, 4 a page
    EXPECT_EQ(shownIds(), (QStringList{"t-1", "s-1", "s-2", "s-3"}));
    auto wanted = receiving(room);
    EXPECT_FALSE(wanted["s-4"]) << "off the page: no video";
    EXPECT_TRUE(tile("s-4").videoTrack.isEmpty());

    // Page 1 holds tiles 4 to 7 of the order, which are s-4 to s-7.
    media.showPage(1);
    EXPECT_EQ(shownIds(), (QStringList{"s-4", "s-5", "s-6", "s-7"}));
    wanted = receiving(room);
    EXPECT_TRUE(wanted["s-4"]);
    EXPECT_FALSE(wanted["s-1"]);
    EXPECT_EQ(tile("s-4").videoTrack, "v-s-4");

    // Students leave until one page is enough: the page follows.
    for (int i = 4; i <= 24; ++i) room.removeRemote(QStringLiteral("s-%1").arg(i));
    EXPECT_EQ(media.pageCount(), 1);
    EXPECT_EQ(media.page(), 0);
    EXPECT_EQ(shownIds(), (QStringList{"t-1", "s-1", "s-2", "s-3"}));
}

TEST_F(LiveMediaTest, BarsFromTheServerOrTheLossEstimate) {
    FakeMediaRoom& room = inClass(2);
    room.setQuality("s-1", ConnectionQuality::Poor);
    room.setQuality("t-1", ConnectionQuality::Excellent);
    // s-2 is not scored: its loss decides, counted between two rounds.
    room.setStats("s-2", {ReceiverStats{.trackSid = "CAM_s-2", .packetsReceived = 1000, .packetsLost = 0}});
    time.advance(kQualitySampleMs);
    room.setStats("s-2", {ReceiverStats{.trackSid = "CAM_s-2", .packetsReceived = 1900, .packetsLost = 100}});
    time.advance(kQualitySampleMs);
    // s-1's bar comes from the server's Poor score, t-1's from its own Excellent score.
    EXPECT_EQ(tile("s-1").bars, 1);
    EXPECT_EQ(tile("t-1").bars, 3);
    EXPECT_EQ(tile("s-2").bars, 1) << "10 % lost";
}

TEST_F(LiveMediaTest, AWeakOwnNetworkPausesStudentsVideoWithChiConTieng) {
    FakeMediaRoom& room = inClass(2);
    room.setQuality("t-1", ConnectionQuality::Poor);
    // Poor long enough to pass both fallback stages, plus one evaluation, stops the students'
    // video.
    time.advance(kPoorToAudioMs + kPoorToAllAudioMs + kFallbackEvaluateMs);
    EXPECT_TRUE(tile("s-1").audioOnly);
    EXPECT_TRUE(tile("s-1").videoTrack.isEmpty());
    EXPECT_FALSE(receiving(room)["s-1"]);
    EXPECT_FALSE(tile("t-1").audioOnly) << "the own camera always shows";
    EXPECT_EQ(toasts.size(), 1);
    room.setQuality("t-1", ConnectionQuality::Excellent);
    // A good score held past the restore delay brings the video back and asks the room for it
    // again.
    time.advance(kGoodToRestoreMs + kFallbackEvaluateMs);
    EXPECT_FALSE(tile("s-1").audioOnly);
    EXPECT_TRUE(receiving(room)["s-1"]);
}

} // namespace
} // namespace vl::room
