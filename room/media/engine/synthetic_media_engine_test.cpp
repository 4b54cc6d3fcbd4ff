/*
 * Drives the synthetic media engine with fake time and hand-played side-channel sockets, checking
 * receiver statistics, audio levels, frame delivery, the local preview and reconnection. The
 * fixture starts the engine and opens its first side-channel socket. Each test then plays the
 * server by sending JSON text ("net", "level") on the last socket, and advances fake time so the
 * engine's timers fire. Tile counts what a QVideoSink is given, and demandChanges collects every
 * track id passed to the engine's first event callback, which the tests read as demand changes.
 */
#include "room/media/engine/synthetic_media_engine.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "room/media/engine/synthetic_constants.h"
#include "room/media/engine/testing/fake_signal_sockets.h"

#include <QVideoSink>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

using testing::FakeSignalSockets;

// The last field is the muted flag; later tests pass true there to mute a track.
const RemoteTrack kAnMic{"TR_am", "an", "Nguyễn Văn An", TrackSource::Microphone, false};
const RemoteTrack kAnCam{"TR_ac", "an", "Nguyễn Văn An", TrackSource::Camera, false};
const RemoteTrack kBinhCam{"TR_bc", "binh", "Lê Bình", TrackSource::Camera, false};

// Counts the frames a sink is given.
struct Tile {
    Tile() {
        // The sink itself is the connection's context, so the lambda is disconnected when the sink
        // is destroyed, before `frames` and `lastSize` go away.
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame& f) {
            ++frames;
            lastSize = f.size();
        });
    }
    QVideoSink sink;
    int frames = 0;
    QSize lastSize;
};

class SyntheticMediaEngineTest : public ::testing::Test {
protected:
    // The side channel only delivers text once its socket has opened, so open() must come before
    // any net() or level() call.
    void SetUp() override {
        engine.setEvents({[this](const QString& id) { demandChanges << id; }, {}});
        engine.start(MediaSession{"ws://127.0.0.1:7880", "tok", "teacher-1", "Trần Thị Mai"});
        ASSERT_EQ(side.count(), 1);
        side.last().open();
    }

    // Loss is a fraction (0.2 means a fifth of the packets are lost) and jitter is in
    // milliseconds. The round trip is fixed at 80 ms.
    void net(const char* identity, double loss, double jitterMs = 0) {
        side.last().sendText(QStringLiteral(R"({"type":"net","identity":"%1","loss":%2,"jitterMs":%3,"rttMs":80})")
                                 .arg(QString::fromLatin1(identity))
                                 .arg(loss)
                                 .arg(jitterMs));
    }
    void level(const char* identity, double value) {
        side.last().sendText(QStringLiteral(R"({"type":"level","identity":"%1","level":%2})")
                                 .arg(QString::fromLatin1(identity))
                                 .arg(value));
    }

    std::optional<ReceiverStats> statsOf(const QString& identity, const QString& sid) {
        for (const ReceiverStats& s : engine.receiverStats(identity))
            if (s.trackSid == sid) return s;
        return std::nullopt;
    }

    // Declared before `engine`, so the clock, timers and sockets are built before the engine that
    // holds references to them, and destroyed after it.
    vl::testing::FakeTime time;
    FakeSignalSockets side;
    SyntheticMediaEngine engine{time.clock(), time, side};
    QStringList demandChanges;
};

TEST_F(SyntheticMediaEngineTest, StatisticsFollowTheSideChannelsNetwork) {
    engine.setRemoteTracks({kAnMic, kAnCam});
    engine.setVideoReceived("TR_ac", true, QSize(320, 180));
    net("an", 0.2, 30);
    // Baselines are taken first, so that only the packets counted inside the next window are
    // compared.
    const ReceiverStats micBefore = *statsOf("an", "TR_am");
    const ReceiverStats camBefore = *statsOf("an", "TR_ac");

    // In 10 s the microphone sends 50/s × 10 = 500 packets, of which 0.2 × 500 = 100 are lost. The
    // camera sends 45/s × 10 = 450. The 30 ms jitter comes back as 0.03 s.
    time.advance(10'000);
    const ReceiverStats mic = *statsOf("an", "TR_am");
    const ReceiverStats cam = *statsOf("an", "TR_ac");
    const qint64 micSent = (mic.packetsReceived + mic.packetsLost) - (micBefore.packetsReceived + micBefore.packetsLost);
    const qint64 micLost = mic.packetsLost - micBefore.packetsLost;
    EXPECT_NEAR(double(micSent), 500, 1);
    EXPECT_NEAR(double(micLost) / double(micSent), 0.2, 0.01);
    const qint64 camSent = (cam.packetsReceived + cam.packetsLost) - (camBefore.packetsReceived + camBefore.packetsLost);
    EXPECT_NEAR(double(camSent), 450, 1);
    EXPECT_NEAR(double(cam.packetsLost - camBefore.packetsLost) / double(camSent), 0.2, 0.01);
    EXPECT_DOUBLE_EQ(mic.jitterSeconds, 0.03);
    EXPECT_EQ(mic.source, TrackSource::Microphone);
    EXPECT_EQ(cam.source, TrackSource::Camera);
    EXPECT_GT(cam.bytesReceived, mic.bytesReceived);
    EXPECT_EQ(mic.timestampMs, time.clock().monotonicMs());

    // The network heals: the next window loses nothing.
    net("an", 0);
    time.advance(10'000);
    const ReceiverStats healed = *statsOf("an", "TR_am");
    EXPECT_EQ(healed.packetsLost, mic.packetsLost);
    EXPECT_NEAR(double(healed.packetsReceived - mic.packetsReceived), 500, 1);

    // The own identity is the uplink, not anyone's received tracks.
    net("teacher-1", 0.5);
    EXPECT_DOUBLE_EQ(engine.uplink().loss, 0.5);
    EXPECT_TRUE(engine.receiverStats("teacher-1").empty());
    EXPECT_TRUE(engine.receiverStats("nobody").empty());
}

// The camera is never marked as received and the microphone is muted, so neither counts packets
// over 5 s.
TEST_F(SyntheticMediaEngineTest, VideoNotReceivedOrMutedCarriesNoPackets) {
    engine.setRemoteTracks({kAnCam, {"TR_am", "an", "An", TrackSource::Microphone, true}});
    time.advance(5'000);
    for (const ReceiverStats& s : engine.receiverStats("an")) {
        EXPECT_EQ(s.packetsReceived, 0) << s.trackSid.toStdString();
        EXPECT_EQ(s.packetsLost, 0);
    }
}

TEST_F(SyntheticMediaEngineTest, LevelsComeFromTheSideChannelWhileTheMicrophoneIsOn) {
    engine.setRemoteTracks({kAnMic, kBinhCam});
    // An unmuted microphone with no level message yet reads 0, stamped with the current time.
    EXPECT_EQ(engine.latestAudioLevel("an"), (AudioLevelSample{0, time.clock().monotonicMs()}));
    level("an", 0.4);
    time.advance(100);
    EXPECT_EQ(engine.latestAudioLevel("an"), (AudioLevelSample{0.4, time.clock().monotonicMs()}));
    EXPECT_EQ(statsOf("an", "TR_am")->audioLevel, 0.4);
    // Silence: no message for longer than the hold.
    time.advance(kLevelHoldMs);
    EXPECT_EQ(engine.latestAudioLevel("an")->level, 0);
    // No microphone, or a muted one: no audio at all.
    EXPECT_FALSE(engine.latestAudioLevel("binh"));
    level("an", 0.4);
    // Muting the microphone removes its level at once, even though a level was sent just before.
    engine.setRemoteTracks({{"TR_am", "an", "An", TrackSource::Microphone, true}});
    EXPECT_FALSE(engine.latestAudioLevel("an"));
}

TEST_F(SyntheticMediaEngineTest, FramesFlowOnlyWhileATrackIsReceivedAndShown) {
    engine.setRemoteTracks({kAnCam, kBinhCam});
    Tile tile;
    engine.attachVideo("TR_ac", &tile.sink, QSize(320, 180));
    EXPECT_EQ(demandChanges, QStringList({"TR_ac"}));
    EXPECT_EQ(engine.videoDemand("TR_ac"), QSize(320, 180));
    // Attached but not received: no frames, and the shared frame timer stays off.
    time.advance(1'000);
    EXPECT_EQ(tile.frames, 0); // not received
    EXPECT_FALSE(engine.frameTimerActive());

    engine.setVideoReceived("TR_ac", true, QSize(320, 180));
    time.advance(1'000);
    // 15 frames a second, give or take one for where the timer's phase falls.
    EXPECT_NEAR(tile.frames, 15, 1);
    EXPECT_EQ(tile.lastSize, QSize(320, 180));

    // A bigger tile: frames at its size.
    tile.frames = 0;
    // Attaching the same sink again with a larger size replaces its demand. Frames and the
    // frame-width statistic follow the new size.
    engine.attachVideo("TR_ac", &tile.sink, QSize(640, 360));
    time.advance(1'000);
    EXPECT_NEAR(tile.frames, 15, 1);
    EXPECT_EQ(tile.lastSize, QSize(640, 360));
    EXPECT_EQ(statsOf("an", "TR_ac")->frameWidth, 640);

    // Muted by its owner, then reception turned off: nothing.
    tile.frames = 0;
    engine.setRemoteTracks({{"TR_ac", "an", "An", TrackSource::Camera, true}, kBinhCam});
    time.advance(1'000);
    EXPECT_EQ(tile.frames, 0);
    engine.setRemoteTracks({kAnCam, kBinhCam});
    engine.setVideoReceived("TR_ac", false, {});
    time.advance(1'000);
    EXPECT_EQ(tile.frames, 0);

    // Received again, then the tile detaches.
    engine.setVideoReceived("TR_ac", true, QSize(640, 360));
    // At 15 fps a frame is due about every 67 ms, so 200 ms is enough to see one.
    time.advance(200);
    EXPECT_GT(tile.frames, 0);
    tile.frames = 0;
    engine.detachVideo("TR_ac", &tile.sink);
    time.advance(1'000);
    EXPECT_EQ(tile.frames, 0);
    // With no active track left, the timer stops.
    EXPECT_FALSE(engine.frameTimerActive());
}

TEST_F(SyntheticMediaEngineTest, ADestroyedSinkIsForgottenAndTheRoomIsTold) {
    engine.setRemoteTracks({kAnCam});
    engine.setVideoReceived("TR_ac", true, QSize(320, 180));
    auto tile = std::make_unique<Tile>();
    engine.attachVideo("TR_ac", &tile->sink, QSize(320, 180));
    time.advance(200);
    demandChanges.clear();
    // Destroying the sink must be noticed through its destroyed signal alone, with no detachVideo
    // call.
    tile.reset();
    EXPECT_EQ(demandChanges, QStringList({"TR_ac"}));
    EXPECT_TRUE(engine.videoDemand("TR_ac").isEmpty());
    EXPECT_FALSE(engine.frameTimerActive());
}

// One frame is drawn per tick at the largest sink's size, and that same frame goes to every sink,
// so the small tile also gets 640×360.
TEST_F(SyntheticMediaEngineTest, OneSizedFrameServesEverySinkOfATrack) {
    engine.setRemoteTracks({kAnCam});
    engine.setVideoReceived("TR_ac", true, QSize(640, 360));
    Tile small, large;
    engine.attachVideo("TR_ac", &small.sink, QSize(160, 90));
    engine.attachVideo("TR_ac", &large.sink, QSize(640, 360));
    time.advance(1'000);
    EXPECT_EQ(small.frames, large.frames);
    EXPECT_EQ(small.lastSize, QSize(640, 360));
    EXPECT_EQ(engine.framesDelivered("TR_ac"), large.frames);
}

TEST_F(SyntheticMediaEngineTest, TheLocalCameraIsItsOwnPreview) {
    bool opened = false;
    // Opening the camera reports success before openLocal returns, so `opened` is already set on
    // the next line.
    engine.openLocal(TrackSource::Camera, QString(), [&](const std::optional<MediaError>& e) { opened = !e; });
    EXPECT_TRUE(opened);
    engine.setLocalTrackId(TrackSource::Camera, "TR_mine");
    Tile preview;
    engine.attachVideo("TR_mine", &preview.sink, QSize(320, 180));
    // A local track has no server to ask for a size, so attaching its preview reports no demand
    // change.
    EXPECT_TRUE(demandChanges.isEmpty()); // nothing to ask of the server
    time.advance(1'000);
    EXPECT_NEAR(preview.frames, 15, 1);
    preview.frames = 0;
    engine.setLocalMuted(TrackSource::Camera, true);
    time.advance(1'000);
    EXPECT_EQ(preview.frames, 0);
    engine.closeLocal(TrackSource::Camera);
    EXPECT_TRUE(engine.videoDemand("TR_mine").isEmpty());
}

// The reconnect must carry the token passed to updateToken, not the one given to start.
TEST_F(SyntheticMediaEngineTest, TheSideChannelComesBackAndTakesTheNewToken) {
    EXPECT_EQ(side.last().query("access_token"), "tok");
    engine.updateToken("tok2");
    side.last().drop();
    // The retry fires at exactly kMediaSimRetryMs after the drop, and not a millisecond sooner.
    time.advance(kMediaSimRetryMs - 1);
    EXPECT_EQ(side.count(), 1);
    time.advance(1);
    ASSERT_EQ(side.count(), 2);
    EXPECT_EQ(side.last().query("access_token"), "tok2");
    // stop() closes the socket from the client side, and no retry follows, even after 10 s.
    engine.stop();
    EXPECT_TRUE(side.last().closedByClient);
    time.advance(10'000);
    EXPECT_EQ(side.count(), 2);
}

TEST_F(SyntheticMediaEngineTest, ThirtyReceivedCamerasAreDrawnFifteenTimesASecond) {
    std::vector<RemoteTrack> tracks;
    std::vector<std::unique_ptr<Tile>> tiles;
    for (int i = 0; i < 30; ++i)
        tracks.push_back({QStringLiteral("TR_%1").arg(i), QStringLiteral("s%1").arg(i), QStringLiteral("Học Sinh %1").arg(i),
                          TrackSource::Camera, false});
    engine.setRemoteTracks(tracks);
    for (const RemoteTrack& t : tracks) {
        tiles.push_back(std::make_unique<Tile>());
        engine.setVideoReceived(t.sid, true, QSize(320, 180));
        engine.attachVideo(t.sid, &tiles.back()->sink, QSize(320, 180));
    }
    // The 30 tracks share a single frame timer rather than one timer each.
    EXPECT_EQ(time.activeTimers(), 1); // one shared frame timer
    time.advance(2'000);
    // 2 s at 15 fps gives 30 frames to each tile.
    for (const auto& tile : tiles) EXPECT_NEAR(tile->frames, 30, 1);
}

} // namespace
} // namespace vl::room
