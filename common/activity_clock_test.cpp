/*
 * Tests ActivityClock against a FakeClock moved by hand. They cover the countdown from a stamped
 * serverNow, independence from wall-clock changes, keeping a value's first stamp, eviction past
 * kKeptStamps, and rounding to seconds.
 */
#include "common/activity_clock.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

namespace {

using vl::ActivityClock;
using vl::testing::FakeClock;

// Any epoch-millisecond value would do; the tests only use offsets from it.
constexpr qint64 kServerNow = 1'800'000'000'000;

TEST(ActivityClock, CountsDownFromServerTimeByMonotonicTime) {
    FakeClock clock;
    ActivityClock activity(clock);
    // Before any observe there is no current value, so there is no remaining time.
    EXPECT_EQ(activity.remainingMs(kServerNow + 60'000), std::nullopt);

    activity.observe(kServerNow);
    EXPECT_EQ(activity.remainingMs(kServerNow + 60'000), 60'000);
    clock.advance(1'500);
    EXPECT_EQ(activity.remainingMs(kServerNow + 60'000), 58'500);
    // 58 500 ms rounds up to 59 whole seconds.
    EXPECT_EQ(activity.remainingSecondsCeil(kServerNow + 60'000), 59);
    clock.advance(60'000);
    // 58 500 − 60 000 leaves −1 500 ms, and the seconds form clamps that to 0.
    EXPECT_EQ(activity.remainingMs(kServerNow + 60'000), -1'500);
    EXPECT_EQ(activity.remainingSecondsCeil(kServerNow + 60'000), 0);
}

TEST(ActivityClock, WallClockChangesNothing) {
    FakeClock clock;
    ActivityClock activity(clock);
    activity.observe(kServerNow);
    clock.advance(2'000);
    const auto before = activity.remainingMs(kServerNow + 30'000);
    // Zero, a day back and an hour ahead; none of them moves the monotonic difference.
    for (qint64 wall : {qint64(0), kServerNow - 86'400'000, kServerNow + 3'600'000}) {
        clock.setWallMs(wall);
        EXPECT_EQ(activity.remainingMs(kServerNow + 30'000), before);
    }
    EXPECT_EQ(before, 28'000);
}

TEST(ActivityClock, RepeatedServerNowKeepsItsFirstStamp) {
    FakeClock clock;
    ActivityClock activity(clock);
    activity.observe(kServerNow);
    clock.advance(4'000);
    activity.observe(kServerNow); // the same snapshot read again: the count does not restart
    // The stamp is still from before the 4 000 ms advance, so 10 000 − 4 000 = 6 000.
    EXPECT_EQ(activity.remainingMs(kServerNow + 10'000), 6'000);

    activity.observe(kServerNow + 4'200); // a new snapshot: stamped now
    // The new value is stamped at the current monotonic time, so only its own 4 200 ms offset
    // counts: 10 000 − 4 200 = 5 800.
    EXPECT_EQ(activity.remainingMs(kServerNow + 10'000), 5'800);
    clock.advance(1'000);
    EXPECT_EQ(activity.remainingMs(kServerNow + 10'000), 4'800);

    // A display rebuilt from the older snapshot counts from that snapshot's first stamp.
    EXPECT_EQ(activity.remainingMs(kServerNow, kServerNow + 10'000), 5'000);
}

TEST(ActivityClock, ForgetsTheOldestStampsBeyondTheKeptCount) {
    FakeClock clock;
    ActivityClock activity(clock);
    activity.observe(kServerNow);
    clock.advance(3'000);
    // Together with kServerNow this makes exactly kKeptStamps distinct values, so nothing is
    // evicted yet; 10 000 − 3 000 = 7 000.
    for (int i = 1; i < ActivityClock::kKeptStamps; ++i) activity.observe(kServerNow + i);
    EXPECT_EQ(activity.remainingMs(kServerNow, kServerNow + 10'000), 7'000); // still kept

    // These are the 65th and 66th distinct values, which push out kServerNow and kServerNow + 1.
    activity.observe(kServerNow + ActivityClock::kKeptStamps);
    activity.observe(kServerNow + ActivityClock::kKeptStamps + 1);
    // kServerNow was pushed out, so it is stamped afresh.
    EXPECT_EQ(activity.remainingMs(kServerNow, kServerNow + 10'000), 10'000);
}

TEST(ActivityClock, SecondsRoundUpAndStopAtZero) {
    const struct {
        qint64 ms;
        qint64 seconds;
    } rows[] = {{60'000, 60}, {59'001, 60}, {59'000, 59}, {1, 1}, {0, 0}, {-1, 0}, {-1'500, 0}};
    for (const auto& row : rows) {
        // Labels any failure with the row's millisecond input.
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(vl::secondsLeftCeil(row.ms), row.seconds);
    }
}

} // namespace
