/*
 * Tests rotation folding, rounding from degrees to the wire, and conversion back to degrees
 * against fixed cases, including both sides of the half turn and inputs far beyond one turn.
 */
#include "board/proto/rotation.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::board::proto {
namespace {

TEST(Rotation, NormalizeFoldsIntoTheHalfOpenRange) {
    struct Case { std::int64_t in; std::int32_t out; };
    // -18000 maps to 18000 and 18001 to -17999, the two edges of the range. In the last row
    // 2147500647 % 36000 is 28647, above half a turn, so 36000 is taken off to give -7353; this
    // input only fits the int64 parameter.
    const Case cases[] = {
        {0, 0},          {18000, 18000},  {-18000, 18000}, {-17999, -17999}, {18001, -17999},
        {36000, 0},      {-36000, 0},     {54000, 18000},  {-54000, 18000},  {9000, 9000},
        {std::int64_t(std::numeric_limits<std::int32_t>::max()) + 17000, -7353},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeRotation(c.in), c.out) << c.in;
}

TEST(Rotation, DegreesToWireRoundsAndFolds) {
    struct Case { double degrees; std::int32_t wire; };
    // 12.125 scales exactly to 1212.5 and rounds to 1213, while -12.125 gives -1212.5 and rounds
    // to -1212, so halves go toward positive infinity. 359.999 gives 35999.9, which rounds to
    // 36000 and folds to 0. 720.5 folds to 0.5 before scaling and becomes 50.
    const Case cases[] = {
        {0, 0},        {90, 9000},     {180, 18000},  {-180, 18000},  {270, -9000},
        {12.125, 1213}, {-12.125, -1212}, {359.999, 0}, {720.5, 50},   {1e20, -8000},
    };
    for (const Case& c : cases) EXPECT_EQ(rotationToWire(c.degrees), c.wire) << c.degrees;
    EXPECT_EQ(rotationToWire(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(rotationToWire(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(Rotation, WireToDegrees) {
    EXPECT_DOUBLE_EQ(rotationFromWire(9000), 90.0);
    // The excluded -18000 reads back as +180 degrees.
    EXPECT_DOUBLE_EQ(rotationFromWire(-18000), 180.0);
    // 27000 from a peer is folded to -9000 first, giving -90 degrees.
    EXPECT_DOUBLE_EQ(rotationFromWire(27000), -90.0);
    EXPECT_DOUBLE_EQ(rotationFromWire(1), 0.01);
}

} // namespace
} // namespace vl::board::proto
