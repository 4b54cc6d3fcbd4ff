/*
 * Pins jsRound to JavaScript Math.round. Checks that toWire scales by ten, rounds the same way,
 * and rejects non-finite values or tenths that do not fit an int32, and that fromWire divides
 * back.
 */
#include "board/proto/wire_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vl::board::proto {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(WireUnits, JsRoundRoundsHalvesTowardsPlusInfinity) {
    struct Case { double in; double out; };
    const Case cases[] = {
        {0.5, 1},   {1.5, 2},   {2.5, 3},    {-0.5, 0},  {-1.5, -1}, {-2.5, -2},
        {0.49999999999999994, 0},  // floor(x + 0.5) would give 1
        {-0.49999999999999994, 0}, {2.4999, 2}, {-2.5000001, -3}, {1e300, 1e300},
        {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1: already an integer
    };
    for (const Case& c : cases) EXPECT_EQ(jsRound(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(jsRound(kNaN)));
}

TEST(WireUnits, ToWireScalesByTenAndRoundsLikeJavaScript) {
    struct Case { double board; int wire; };
    const Case cases[] = {
        {0, 0},        {1600, 16000}, {900, 9000}, {12.34, 123}, {5.06, 51},
        {0.05, 1},     {-0.05, 0},    {-0.15, -1},  // -1.5 rounds up to -1
        {-0.25, -2},  {0.25, 3},   {-12.34, -123},
    };
    for (const Case& c : cases) EXPECT_EQ(toWire(c.board), c.wire) << c.board;
}

TEST(WireUnits, NonFiniteAndOutOfRangeNeverReachTheWire) {
    // 214748364.8 scales to 2147483648, one past the int32 maximum. -214748364.9 scales to
    // -2147483649, one below the minimum.
    for (double v : {kNaN, kInf, -kInf, 214748364.8, -214748364.9, 1e300})
        EXPECT_EQ(toWire(v), std::nullopt) << v;
    // Both exact int32 bounds are still accepted.
    EXPECT_EQ(toWire(214748364.7), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toWire(-214748364.8), std::numeric_limits<std::int32_t>::min());
}

TEST(WireUnits, FromWireDividesByTen) {
    EXPECT_DOUBLE_EQ(fromWire(123), 12.3);
    EXPECT_DOUBLE_EQ(fromWire(51), 5.1);
    EXPECT_DOUBLE_EQ(fromWire(-5), -0.5);
    EXPECT_DOUBLE_EQ(fromWire(kPageWireW), kBoardW);
}

} // namespace
} // namespace vl::board::proto
