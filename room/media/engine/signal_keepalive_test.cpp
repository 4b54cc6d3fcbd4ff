/*
 * Drives the keepalive on fake time to check ping counts and timeouts for three server settings.
 * It also checks that only a pong echoing the last ping's timestamp sets the round trip.
 */
#include "room/media/engine/signal_keepalive.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(SignalKeepalive, FollowsTheServersIntervalAndTimeout) {
    struct Case {
        qint32 interval;
        qint32 timeout;
        int pingsIn60s;
        bool timesOut;
    };
    // With 5 s pings, a 14 s timeout and no pongs, pings fire at 5 s and 10 s. The loss at 14 s
    // then stops both timers, so no more pings follow.
    const Case cases[] = {
        {5, 14, 2, true},   // no pong: lost 14 s in, after two pings
        {10, 0, 6, false},  // pings, but nothing waits for pongs
        {0, 15, 0, false},  // no pings at all, so nothing to wait for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interval << "/" << c.timeout);
        vl::testing::FakeTime time;
        SignalKeepalive keepalive(time.clock(), time);
        int pings = 0;
        bool lost = false;
        keepalive.setEvents({[&](const signal::Ping&) { ++pings; }, [&] { lost = true; }});
        keepalive.start(c.interval, c.timeout);
        time.advance(60'000);
        EXPECT_EQ(pings, c.pingsIn60s);
        EXPECT_EQ(lost, c.timesOut);
    }
}

TEST(SignalKeepalive, APongAnsweringTheLastPingMeasuresTheRoundTrip) {
    vl::testing::FakeTime time;
    SignalKeepalive keepalive(time.clock(), time);
    std::vector<signal::Ping> sent;
    keepalive.setEvents({[&](const signal::Ping& p) { sent.push_back(p); }, {}});
    keepalive.start(5, 15);
    time.advance(5'000);
    ASSERT_EQ(sent.size(), 1u);
    time.advance(35);
    // A timestamp one off from the last ping's is ignored, leaving the round trip at 0.
    keepalive.pongReceived(signal::Pong{sent[0].timestamp - 1, 0}); // not ours
    EXPECT_EQ(keepalive.rttMs(), 0);
    // The matching pong measures 35 ms on the monotonic clock since the ping was sent.
    keepalive.pongReceived(signal::Pong{sent[0].timestamp, 0});
    EXPECT_EQ(keepalive.rttMs(), 35);
}

} // namespace
} // namespace vl::room
