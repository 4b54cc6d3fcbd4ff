/*
 * Checks the wait to the next whole minute on a minute, between minutes and before the epoch.
 * There the floored remainder makes -1 ms wait 1 ms and -59 999 ms wait 59 999 ms.
 */
#include "day/minute_tick.h"

#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using vl::day::msToNextMinute;
using vl::day::testing::at;

TEST(MinuteTick, WaitsForTheNextWholeMinute) {
    const qint64 minute = at(18, 44);
    struct Case {
        qint64 now;
        qint64 wait;
    };
    const Case cases[] = {
        {minute, 60'000},              // on a whole minute: the next one
        {minute + 1, 59'999},
        {minute + 45'000, 15'000},     // 18:44:45 → 18:45:00
        {minute + 59'999, 1},
        {-1, 1},                       // before the epoch
        {-60'000, 60'000},
        {-59'999, 59'999},
    };
    for (const Case& c : cases) EXPECT_EQ(msToNextMinute(c.now), c.wait) << c.now;
}

} // namespace
