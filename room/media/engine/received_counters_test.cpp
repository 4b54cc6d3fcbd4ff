/*
 * Checks audio and video totals against known rates and losses. It also checks that rounding never
 * makes totals shrink over many small steps.
 */
#include "room/media/engine/received_counters.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(ReceivedCounters, PacketsFollowTheRateAndTheLossInEffect) {
    ReceivedCounters audio(TrackSource::Microphone, 0);
    // 10 s at 20% loss expects 400 received and 100 lost, which works out to 50 audio packets a
    // second. The bytes expectation implies 100 bytes a packet.
    audio.advance(10'000, true, NetConditions{0.2, 30, 100});
    ReceiverStats s = audio.stats("TR_a", NetConditions{0.2, 30, 100}, {});
    EXPECT_EQ(s.packetsReceived, 400);
    EXPECT_EQ(s.packetsLost, 100);
    EXPECT_EQ(s.bytesReceived, 400 * 100);
    EXPECT_DOUBLE_EQ(s.jitterSeconds, 0.03);
    EXPECT_EQ(s.framesDecoded, 0);
    EXPECT_EQ(s.lastPacketReceivedMs, 10'000);
    EXPECT_EQ(s.timestampMs, 10'000);

    // The next 10 s without loss add packets only; 5 s not flowing add nothing.
    audio.advance(20'000, true, NetConditions{});
    // This interval is not flowing, so its 50% loss is ignored. Only the timestamp moves to 25000,
    // while the last packet stays at 20000.
    audio.advance(25'000, false, NetConditions{0.5, 0, 0});
    s = audio.stats("TR_a", NetConditions{}, {});
    EXPECT_EQ(s.packetsReceived, 900);
    EXPECT_EQ(s.packetsLost, 100);
    EXPECT_EQ(s.lastPacketReceivedMs, 20'000);
    EXPECT_EQ(s.timestampMs, 25'000);
}

TEST(ReceivedCounters, VideoCountsPacketsAndFrames) {
    ReceivedCounters video(TrackSource::Camera, 1'000);
    // 2 s of video at 10% loss: 90 packets with 9 lost, and 30 frames split into 27 decoded and 3
    // dropped.
    video.advance(3'000, true, NetConditions{0.1, 0, 0});
    const ReceiverStats s = video.stats("TR_v", NetConditions{0.1, 0, 0}, QSize(320, 180));
    EXPECT_EQ(s.packetsReceived + s.packetsLost, 90);
    EXPECT_EQ(s.packetsLost, 9);
    EXPECT_EQ(s.framesDecoded, 27);
    EXPECT_EQ(s.framesDropped, 3);
    EXPECT_EQ(s.frameWidth, 320);
    EXPECT_EQ(s.frameHeight, 180);
}

TEST(ReceivedCounters, TotalsNeverGoDownInSmallSteps) {
    ReceivedCounters audio(TrackSource::Microphone, 0);
    ReceiverStats previous = audio.stats("TR_a", {}, {});
    for (qint64 t = 7; t < 5'000; t += 7) {
        // Loss cycles through 0 to 0.9 on each 7 ms step, stressing the fractional sums and their
        // rounding.
        const NetConditions net{double(t % 10) / 10.0, 0, 0};
        audio.advance(t, true, net);
        const ReceiverStats s = audio.stats("TR_a", net, {});
        ASSERT_GE(s.packetsReceived, previous.packetsReceived);
        ASSERT_GE(s.packetsLost, previous.packetsLost);
        previous = s;
    }
}

} // namespace
} // namespace vl::room
