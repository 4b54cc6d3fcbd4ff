/*
 * Checks both half-rounding rules on positives, negatives and the largest double below 0.5. Also
 * traces board-to-wire conversion, including the half case and clamping at both int32 limits.
 */
#include "board/model/units.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::board {
namespace {

TEST(Units, RoundingRules)
{
    struct Case {
        double v;
        std::int64_t halfUp;
        std::int64_t halfAway;
    };
    // 0.49999999999999994 guards against rounding by floor(v + 0.5), where the sum rounds to 1.0
    // in double arithmetic.
    const Case cases[] = {
        {2.5, 3, 3},
        {-2.5, -2, -3},
        {-2.4, -2, -2},
        {-2.6, -3, -3},
        {0.49999999999999994, 0, 0},
        {123.4, 123, 123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfUp(c.v), c.halfUp) << c.v;
        EXPECT_EQ(roundHalfAway(c.v), c.halfAway) << c.v;
    }
}

TEST(Units, WireRoundTrip)
{
    // Board (12.34, 5.06) encodes to wire (123, 51) and decodes to (12.3, 5.1).
    EXPECT_EQ(toWire(12.34), 123);
    EXPECT_EQ(toWire(5.06), 51);
    EXPECT_DOUBLE_EQ(fromWire(123), 12.3);
    EXPECT_DOUBLE_EQ(fromWire(51), 5.1);
    EXPECT_EQ(toWire(-0.05), 0); // halves upwards
    // 1e12 × 10 fits in int64 but not in int32, so clampToInt32 decides the result.
    EXPECT_EQ(toWire(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toWire(-1e12), std::numeric_limits<std::int32_t>::min());
}

} // namespace
} // namespace vl::board
