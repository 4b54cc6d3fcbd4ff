/*
 * Tests the point codec end to end. Board points are rounded to wire units and delta-coded into
 * known numbers. Non-finite input, odd lengths and int32 overflow in both directions are rejected.
 * Runs of one stroke go through a serialized StrokeProgress along with their previous tail.
 */
#include "board/proto/points_codec.h"

#include "board/proto/schema.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::board::proto {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(PointsCodec, BoardPointsRoundTripThroughTheWire) {
    // The expected values show that one wire unit is a tenth of a board unit: 12.34, 5.06 become
    // 123, 51 and 12.36, 5.04 become 124, 50, so the second delta is 1, -1. The third point
    // returns to the origin with -124, -50.
    const std::vector<QPointF> board = {{12.34, 5.06}, {12.36, 5.04}, {0, 0}, {1600, 900}};
    const auto wire = toWirePoints(board);
    ASSERT_TRUE(wire);
    EXPECT_EQ(*wire, (std::vector<WirePoint>{{123, 51}, {124, 50}, {0, 0}, {16000, 9000}}));
    const auto deltas = encodeDeltas(*wire);
    ASSERT_TRUE(deltas);
    EXPECT_EQ(*deltas, (std::vector<std::int32_t>{123, 51, 1, -1, -124, -50, 16000, 9000}));
    const auto back = decodeDeltas(*deltas);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *wire);
    // Rounding loses the hundredths: 123 reads back as 12.3, not 12.34.
    EXPECT_EQ(fromWirePoint((*back)[0]), QPointF(12.3, 5.1));
}

TEST(PointsCodec, NonFiniteBoardPointIsRejected) {
    const std::vector<QPointF> board = {{1, 1}, {std::numeric_limits<double>::quiet_NaN(), 2}};
    EXPECT_EQ(toWirePoints(board), std::nullopt);
}

TEST(PointsCodec, DecodeRejectsOddLengthAndOverflow) {
    struct Case { std::vector<std::int32_t> values; bool ok; };
    // The last row reaches kMax + kMin = -1 in each coordinate after two pairs, so huge deltas
    // pass as long as every partial sum stays in range.
    const Case cases[] = {
        {{}, true},
        {{1}, false},
        {{1, 2, 3}, false},
        {{kMax, 0, 0, 0}, true},
        {{kMax, 0, 1, 0}, false},     // sum above sint32
        {{kMin, 0, -1, 0}, false},    // sum below sint32
        {{kMax, kMin, kMin, kMax}, true},  // -1, -1 after the second pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeDeltas(c.values).has_value(), c.ok) << ::testing::PrintToString(c.values);
        // Both decoders must agree on every case.
        EXPECT_EQ(deltasDecode(c.values), c.ok) << ::testing::PrintToString(c.values);
    }
}

TEST(PointsCodec, EncodeRejectsDifferencesOutsideSint32) {
    // The step from kMin to kMax is 4294967295, outside int32, so encoding fails.
    const std::vector<WirePoint> far = {{kMin, 0}, {kMax, 0}};
    EXPECT_EQ(encodeDeltas(far), std::nullopt);
    // The deltas here land exactly on the int32 ends: -1 - kMin is kMax and -1 - kMax is kMin, so
    // encoding succeeds and round-trips.
    const std::vector<WirePoint> extremes = {{kMin, kMax}, {-1, -1}};
    const auto ok = encodeDeltas(extremes);
    ASSERT_TRUE(ok);
    EXPECT_EQ(decodeDeltas(*ok), extremes);
}

TEST(PointsCodec, FramesOfOneStrokeCarryThePreviousTail) {
    // Three frames of one stroke: each encodes its own list from an absolute first pair, and
    // every frame after the first names the last point of the frame before it.
    const std::vector<std::vector<WirePoint>> frames = {{{10, 10}, {12, 11}}, {{15, 13}}, {{20, 20}, {19, 22}}};
    // The tail starts empty, so the first run carries no prevTail.
    std::optional<WirePoint> tail;
    for (const auto& points : frames) {
        const PointRun run{points, tail};
        const auto encoded = encodeRun(run);
        ASSERT_TRUE(encoded);
        // The first delta x equals the absolute x because each frame restarts its deltas from the
        // origin.
        EXPECT_EQ(encoded->points[0], points.front().x);  // absolute first pair
        EXPECT_EQ(encoded->prevTail.size(), tail ? 2u : 0u);

        pb::StrokeProgress frame;
        assignTo(frame.mutable_points(), encoded->points);
        assignTo(frame.mutable_prev_tail(), encoded->prevTail);
        std::string bytes;
        // A real serialize and parse checks that the packed repeated fields survive the wire and
        // that asSpan reads the parsed fields.
        ASSERT_TRUE(frame.SerializeToString(&bytes));
        pb::StrokeProgress parsed;
        ASSERT_TRUE(parsed.ParseFromString(bytes));
        EXPECT_EQ(decodeRun(asSpan(parsed.points()), asSpan(parsed.prev_tail())), run);
        // The next frame's tail is this frame's last absolute point, e.g. {12, 11} before the
        // frame {15, 13}.
        tail = points.back();
    }
}

TEST(PointsCodec, PrevTailMustBeEmptyOrOnePair) {
    const std::vector<std::int32_t> points = {1, 2};
    // One and three numbers are not a pair, and four is two pairs; all are refused even though the
    // points themselves decode.
    for (std::size_t n : {1u, 3u, 4u}) {
        const std::vector<std::int32_t> tail(n, 7);
        EXPECT_EQ(decodeRun(points, tail), std::nullopt) << n;
    }
    const std::vector<std::int32_t> odd = {1, 2, 3};
    // Odd-length points are refused even with a valid empty tail.
    EXPECT_EQ(decodeRun(odd, {}), std::nullopt);
    const auto ok = decodeRun(points, std::vector<std::int32_t>{-5, 6});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->prevTail, (WirePoint{-5, 6}));
}

} // namespace
} // namespace vl::board::proto
