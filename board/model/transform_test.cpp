/*
 * Unit tests of the integer arithmetic that all devices must agree on: floor-based rounding,
 * rotation wrap, box and point transforms, int32 clamping, limits, per-type props, inverse and the
 * real-number constructors. Each table holds inputs with hand-worked expected results.
 */
#include "board/model/transform.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::board {
namespace {

TEST(Transform, RoundDivUsesFloorDivision)
{
    struct Case {
        std::int64_t n, k, expected;
    };
    // Each case is floor((n + k/2) / k): 5,000,000 / 10^6 = 5, −4,000,000 / 10^6 = −4, −4,100,000
    // / 10^6 floors to −5, 31 / 2 floors to 15, −2 / 2 = −1, 0 / 2 = 0.
    const Case cases[] = {
        {4'500'000, PPM, 5},   // 4.5 rounds up
        {-4'500'000, PPM, -4}, // −4.5 rounds up too (towards +∞)
        {-4'600'000, PPM, -5},
        {30, 2, 15},
        {-3, 2, -1}, // floor(−2 / 2)
        {-1, 2, 0},
        {0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundDiv(c.n, c.k), c.expected) << c.n << "/" << c.k;
}

TEST(Transform, RotationNormalisedIntoHalfOpenRange)
{
    // −18000 maps to 18000 because the range is open at −18000; 18001 wraps to −17999.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0}, {18000, 18000}, {-18000, 18000}, {18001, -17999}, {36000, 0}, {-27000, 9000}, {72005, 5}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normaliseRotation(in), out) << in;
}

TEST(Transform, ScalesBoxAboutOrigin)
{
    // Factor 1.5 with no move: width 3 becomes r(4.5) = 5, the doubled centre 23 becomes 35, and x
    // = (35 − 5) / 2 = 15.
    const IntTransform t{1'500'000, 0, 0, 1'500'000, 0, 0, 0, 1'500'000};
    std::int64_t x = 10, y = 10, w = 3, h = 3;
    transformWireBox(t, x, y, w, h);
    EXPECT_EQ((std::array{x, y, w, h}), (std::array<std::int64_t, 4>{15, 15, 5, 5}));
}

TEST(Transform, NegativeCoordinatesUseTrueFloor)
{
    // −15 × 1.5 = −22.5 → −22 (halves towards +∞, not towards zero).
    const IntTransform t{1'500'000, 0, 0, 1'500'000, 0, 0, 0, 1'500'000};
    std::int64_t x = -15, y = -7;
    transformWirePoint(t, x, y);
    EXPECT_EQ(x, -22);
    EXPECT_EQ(y, -10); // −10.5 → −10

    std::int64_t bx = -10, by = -10, bw = 3, bh = 3;
    transformWireBox(t, bx, by, bw, bh);
    // Doubled centre −17 → r(−25.5) = −25; (−25 − 5) / 2 = −15.
    EXPECT_EQ((std::array{bx, by, bw, bh}), (std::array<std::int64_t, 4>{-15, -15, 5, 5}));
}

TEST(Transform, ResultsClampedToInt32)
{
    // A coefficient of 50 times an int32 extreme overflows int32 but fits int64, so clamping, not
    // wrap-around, sets the result.
    const IntTransform t{TRANSFORM_COEF_MAX, 0, 0, TRANSFORM_COEF_MAX, 0, 0, 0, TRANSFORM_SCALE_MAX};
    std::int64_t x = std::numeric_limits<std::int32_t>::max(), y = std::numeric_limits<std::int32_t>::min();
    transformWirePoint(t, x, y);
    EXPECT_EQ(x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(y, std::numeric_limits<std::int32_t>::min());
}

TEST(Transform, Limits)
{
    struct Case {
        IntTransform t;
        bool valid;
    };
    // Each limit itself passes and one past it fails, for coefficients, move and scale.
    const Case cases[] = {
        {IntTransform{}, true},
        {IntTransform{TRANSFORM_COEF_MAX, 0, 0, PPM, 0, 0, 0, PPM}, true},
        {IntTransform{TRANSFORM_COEF_MAX + 1, 0, 0, PPM, 0, 0, 0, PPM}, false},
        {IntTransform{PPM, 0, -TRANSFORM_COEF_MAX - 1, PPM, 0, 0, 0, PPM}, false},
        {IntTransform{PPM, 0, 0, PPM, TRANSFORM_MOVE_MAX, -TRANSFORM_MOVE_MAX, 0, PPM}, true},
        {IntTransform{PPM, 0, 0, PPM, TRANSFORM_MOVE_MAX + 1, 0, 0, PPM}, false},
        {IntTransform{PPM, 0, 0, PPM, 0, 0, 0, TRANSFORM_SCALE_MIN - 1}, false},
        {IntTransform{PPM, 0, 0, PPM, 0, 0, 0, TRANSFORM_SCALE_MAX + 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValid(c.t), c.valid) << c.t.a << " " << c.t.c << " " << c.t.e << " " << c.t.scale;
}

TEST(Transform, PropsOfEachType)
{
    const IntTransform scale{1'500'000, 0, 0, 1'500'000, 0, 0, 4500, 1'500'000};

    BProps rect;
    // The size 0.3 × 1.5 = 0.45 comes back as 0.5 after rounding in wire units; the rect had no
    // rotation, so 4500 comes from the transform.
    rect.box = Box{1, 1, 0.3, 0.3};
    const BProps rectOut = transformProps(ObjectType::Rect, rect, scale);
    EXPECT_EQ(rectOut.box, (Box{1.5, 1.5, 0.5, 0.5}));
    EXPECT_EQ(rectOut.rotation, 4500);

    BProps stroke;
    stroke.points = {10, 20, -3, 4};
    stroke.size = 4;
    // Despite the transform's 4500, a stroke's rotation stays unset, and its size is not a font
    // size, so it is untouched.
    const BProps strokeOut = transformProps(ObjectType::Stroke, stroke, scale);
    EXPECT_EQ(strokeOut.points, (std::vector<double>{15, 30, -4.5, 6}));
    EXPECT_FALSE(strokeOut.rotation) << "strokes turn through their points";
    EXPECT_EQ(strokeOut.size, 4);

    BProps text;
    text.points = {100, 100};
    text.fontSize = 30;
    // Run sizes 22 and 1 become 33 and r(1.5) = 2; the box font size 30 becomes 45.
    text.runs = std::vector<BRun>{{"a", "red", 22, false, false, {}}, {"b", "blue", 1, true, false, {}}};
    const BProps textOut = transformProps(ObjectType::Text, text, scale);
    EXPECT_EQ(textOut.fontSize, 45);
    EXPECT_EQ(textOut.runs->at(0).fontSize, 33);
    EXPECT_EQ(textOut.runs->at(1).fontSize, 2);
    EXPECT_EQ(textOut.points, (std::vector<double>{150, 150}));

    const IntTransform shrink{50'000, 0, 0, 50'000, 0, 0, 0, 50'000};
    // 30 × 0.05 = 1.5 rounds to 2; size 1 gives 0.05, which rounds to 0 and is raised to 1.
    EXPECT_EQ(transformProps(ObjectType::Text, text, shrink).fontSize, 2);
    EXPECT_EQ(transformFontSize(shrink, 1), 1) << "never below 1";
}

TEST(Transform, RotationAddsAndWraps)
{
    BProps image;
    image.box = Box{0, 0, 10, 10};
    image.rotation = 17000;
    IntTransform turn;
    turn.rotation = 2000;
    // 17000 + 2000 = 19000 wraps to −17000.
    EXPECT_EQ(transformProps(ObjectType::Image, image, turn).rotation, -17000);
}

TEST(Transform, InverseUndoesAScaleAndMove)
{
    const IntTransform t{2'000'000, 0, 0, 2'000'000, 100, -50, 3000, 2'000'000};
    const auto inv = inverse(t);
    ASSERT_TRUE(inv);
    EXPECT_EQ(*inv, (IntTransform{500'000, 0, 0, 500'000, -50, 25, -3000, 500'000}));

    // All four coefficients at 10^6 make det = 0.
    EXPECT_FALSE(inverse(IntTransform{PPM, PPM, PPM, PPM, 0, 0, 0, PPM})) << "singular";
    // The inverse scale 10^12 / 50,000 = 20,000,000 is fine; its coefficients are within limits.
    EXPECT_TRUE(inverse(IntTransform{50'000, 0, 0, 50'000, 0, 0, 0, 50'000}));
    // A move of 1e6 scaled by 1/0.05 is outside the limits.
    EXPECT_FALSE(inverse(IntTransform{50'000, 0, 0, 50'000, TRANSFORM_MOVE_MAX, 0, 0, 50'000}));
}

TEST(Transform, FromRealGestureAndPureMove)
{
    // 12.34 and −5.06 become 123.4 and −50.6, rounded to 123 and −51; π/2 becomes 9000.
    const auto t = fromReal(0, 1, -1, 0, 12.34, -5.06, 1.5707963267948966, 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (IntTransform{0, PPM, -PPM, 0, 123, -51, 9000, PPM}));
    // 51 becomes 51,000,000, past the coefficient limit; the NaN move is refused before rounding.
    EXPECT_FALSE(fromReal(51, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_FALSE(fromReal(1, 0, 0, 1, 0, 0, 0, 0.01)) << "scale below 50,000 ppm";
    EXPECT_FALSE(fromReal(1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 0, 0, 1));

    EXPECT_EQ(pureMove(-2.25, 3.75), (IntTransform{PPM, 0, 0, PPM, -23, 38, 0, PPM}));
}

TEST(Transform, ClampMoveKeepsFrameCentreOnPage)
{
    // Both axes are stopped at the page edge: x may move only 100, and y clamps at 0, so its move
    // is −50.
    const Point move = clampMove({1500, 50}, 200, -100);
    EXPECT_DOUBLE_EQ(move.x, 100);
    EXPECT_DOUBLE_EQ(move.y, -50);
    const Point inside = clampMove({800, 450}, 10, 10);
    EXPECT_DOUBLE_EQ(inside.x, 10);
    EXPECT_DOUBLE_EQ(inside.y, 10);
}

} // namespace
} // namespace vl::board
