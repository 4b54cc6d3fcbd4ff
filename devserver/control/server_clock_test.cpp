/*
 * Checks that ServerClock adds its offset to the base wall clock and passes the monotonic clock
 * through untouched, so the shifted time keeps running with the base.
 */
#include "devserver/control/server_clock.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

using vl::devserver::ServerClock;

namespace {

TEST(ServerClock, MovesTheWallClockOnlyAndFollowsTheComputer) {
    vl::testing::FakeClock base(1'000'000, 500);
    ServerClock clock(base);
    EXPECT_EQ(clock.wallMs(), 1'000'000);

    clock.shift(60'000);
    clock.shift(-10'000);
    EXPECT_EQ(clock.wallMs(), 1'050'000);
    EXPECT_EQ(clock.offsetMs(), 50'000);
    EXPECT_EQ(clock.monotonicMs(), 500);

    base.advance(1'000);  // the shifted clock keeps running with the computer's
    EXPECT_EQ(clock.wallMs(), 1'051'000);
    EXPECT_EQ(clock.monotonicMs(), 1'500);

    // setWallMs reads the base at call time, 1,001,000 after the advance, so the offset becomes
    // 3,999,000.
    clock.setWallMs(5'000'000);
    EXPECT_EQ(clock.wallMs(), 5'000'000);
    EXPECT_EQ(clock.offsetMs(), 5'000'000 - 1'001'000);

    clock.reset();
    EXPECT_EQ(clock.wallMs(), base.wallMs());
}

} // namespace
