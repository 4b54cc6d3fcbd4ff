/*
 * Checks the reconnection back-off and the spread waits against exact millisecond values, with
 * draws at the edges of [0, 1) and draws that are not usable.
 */
#include "rt/backoff.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace vl::rt {
namespace {

TEST(Backoff, WindowOfEachAttempt) {
    struct Case {
        int attempt;
        qint64 lowest;  // r = 0
        qint64 highest; // r just below 1
    };
    const Case cases[] = {
        {1, 0, 999}, {2, 1000, 1999}, {3, 2000, 3999}, {4, 4000, 7999}, {5, 4000, 7999}, {10, 4000, 7999},
        {1000, 4000, 7999},
    };
    // The largest double below 1 gives the top of each window; for attempt 4, 4000 + floor(r·4000)
    // comes to 7999.
    const double justBelowOne = std::nextafter(1.0, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(reconnectDelayMs(c.attempt, 0.0), c.lowest);
        EXPECT_EQ(reconnectDelayMs(c.attempt, justBelowOne), c.highest);
    }
}

TEST(Backoff, EqualJitterRoundsDown) {
    struct Case {
        int attempt;
        double r;
        qint64 ms;
    };
    // In {2, 0.0004}, 0.0004·1000 = 0.4 floors to 0, so the wait stays at 1000; in {4, 0.1}, half
    // of 8000 is 4000, and 0.1·4000 adds 400 to give 4400.
    const Case cases[] = {
        {1, 0.5, 500}, {1, 0.9999, 999}, {2, 0.25, 1250}, {3, 0.5, 3000}, {4, 0.1, 4400}, {2, 0.0004, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(reconnectDelayMs(c.attempt, c.r), c.ms) << c.attempt << " " << c.r;
}

TEST(Backoff, UnusableDrawsAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double r;
        double unit;
    };
    const Case cases[] = {{nan, 0}, {inf, 0}, {-inf, 0}, {-0.5, 0}, {0.0, 0}, {0.3, 0.3}, {1.0, 1}, {7.5, 1}};
    for (const Case& c : cases) EXPECT_EQ(unitDraw(c.r), c.unit) << c.r;
    EXPECT_EQ(reconnectDelayMs(3, nan), 2000);
    // A draw of 42 clamps to 1, so the wait is 2000 + 2000 = 4000, one above the 3999 top that
    // draws below 1 can reach.
    EXPECT_EQ(reconnectDelayMs(3, 42.0), 4000);
}

TEST(Backoff, SpreadIsBelowItsWidth) {
    EXPECT_EQ(spreadDelayMs(500, 0.0), 0);
    EXPECT_EQ(spreadDelayMs(500, 0.999), 499);
    EXPECT_EQ(spreadDelayMs(2000, 0.5), 1000);
    EXPECT_EQ(spreadDelayMs(0, 0.5), 0);
}

} // namespace
} // namespace vl::rt
