/*
 * Google Test checks for the ink point helpers. They cover piece sizes and overlaps when cutting,
 * ink bytes cut along the same ranges, the spacing threshold, the highlighter flattening boundary,
 * and erase outcomes, including exact cut points and dropped leftovers.
 */
#include "board/model/ink_points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vl::board {
namespace {

// Builds n points (i, 2i). The points are all distinct, so shared boundary points can be checked
// by value.
std::vector<double> line(int n)
{
    std::vector<double> points;
    for (int i = 0; i < n; ++i) {
        points.push_back(i);
        points.push_back(2 * i);
    }
    return points;
}

TEST(InkPoints, CutPieceSizes)
{
    struct Case {
        int points;
        std::vector<int> sizes;
    };
    // 601 points give 600 and 2, because the second piece repeats point 599 and adds point 600.
    // 1200 points need a third piece of 2 for the same reason.
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {600, {600}},
        {601, {600, 2}},
        {1200, {600, 600, 2}},
        {1300, {600, 600, 102}},
    };
    for (const Case& c : cases) {
        std::vector<int> sizes;
        for (const auto& piece : cutPoints(line(c.points)))
            sizes.push_back(static_cast<int>(piece.size() / 2));
        EXPECT_EQ(sizes, c.sizes) << c.points;
    }
}

TEST(InkPoints, EachPieceStartsWithThePreviousLastPoint)
{
    const auto pieces = cutPoints(line(1300));
    ASSERT_EQ(pieces.size(), 3u);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const auto& prev = pieces[i - 1];
        EXPECT_EQ(pieces[i][0], prev[prev.size() - 2]);
        EXPECT_EQ(pieces[i][1], prev[prev.size() - 1]);
    }
    // The x of point i is i, so the last piece ends at 1299.
    EXPECT_EQ(pieces.back()[pieces.back().size() - 2], 1299);
}

TEST(InkPoints, InkBytesFollowThePoints)
{
    QByteArray ink(1300, '\0');
    for (int i = 0; i < ink.size(); ++i)
        ink[i] = static_cast<char>(i % 251);
    const auto pieces = cutInk(ink);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].size(), 600);
    // The second piece starts at index 599, the last byte of the first piece.
    EXPECT_EQ(pieces[1].front(), ink[599]);
    EXPECT_EQ(pieces[2].size(), 102);
}

TEST(InkPoints, PointSpacing)
{
    EXPECT_TRUE(acceptsPoint({0, 0}, {0.75, 0}));
    // (0.6, 0.6) is about 0.849 away and accepted. (0.5, 0.5) is about 0.707 away and rejected.
    EXPECT_TRUE(acceptsPoint({0, 0}, {0.6, 0.6}));
    EXPECT_FALSE(acceptsPoint({0, 0}, {0.5, 0.5}));
    EXPECT_FALSE(acceptsPoint({3, 3}, {3, 3}));
}

TEST(InkPoints, HighlighterStraightening)
{
    struct Case {
        Point current;
        Point expected;
    };
    const Case cases[] = {
        {{100, 18}, {100, 0}},   // |dy| = 0.18 |dx|: flat
        {{-100, -18}, {-100, 0}},
        {{100, 19}, {100, 19}},  // steeper: kept
        {{0, 0}, {0, 0}},
        {{0, 5}, {0, 5}},
    };
    for (const Case& c : cases) {
        const auto [from, to] = straightHighlight({0, 0}, c.current);
        EXPECT_EQ(from, (Point{0, 0}));
        EXPECT_EQ(to, c.expected) << c.current.x << "," << c.current.y;
    }
}

TEST(InkPoints, EraseCutsAtExactIntersections)
{
    const std::vector<double> path = {0, 0, 100, 0};
    // The circle crosses the segment at t 0.4 and 0.6, which give the cut points at x 40 and x 60.
    const EraseResult result = erasePath(path, {50, 0}, 10);
    ASSERT_TRUE(result.touched);
    ASSERT_EQ(result.pieces.size(), 2u);
    EXPECT_EQ(result.pieces[0], (std::vector<double>{0, 0, 40, 0}));
    EXPECT_EQ(result.pieces[1], (std::vector<double>{60, 0, 100, 0}));
}

TEST(InkPoints, EraseOutcomes)
{
    struct Case {
        const char* name;
        std::vector<double> path;
        Point centre;
        double radius;
        bool touched;
        std::size_t pieces;
    };
    // In "tangent only" the discriminant is exactly 0. In "short leftover dropped" the circle
    // enters at x 0.5, so the left piece is 0.5 long, below ERASE_MIN_PIECE, and the right side is
    // fully inside. In "repeated point inside", the outer segments are cut at x 45 and x 55, and
    // the zero-length middle segment is erased.
    const Case cases[] = {
        {"missed", {0, 0, 100, 0}, {50, 30}, 10, false, 0},
        {"tangent only", {0, 0, 100, 0}, {50, 10}, 10, false, 0},
        {"all erased", {0, 0, 10, 0}, {5, 0}, 20, true, 0},
        {"end erased", {0, 0, 100, 0}, {100, 0}, 10, true, 1},
        {"short leftover dropped", {0, 0, 20, 0}, {10.5, 0}, 10, true, 0},
        {"multi-segment cut", {0, 0, 50, 0, 50, 50, 100, 50}, {50, 25}, 5, true, 2},
        {"one point inside", {5, 5}, {5, 6}, 2, true, 0},
        {"one point outside", {5, 5}, {50, 50}, 2, false, 0},
        {"repeated point inside", {0, 0, 50, 0, 50, 0, 100, 0}, {50, 0}, 5, true, 2},
    };
    for (const Case& c : cases) {
        const EraseResult result = erasePath(c.path, c.centre, c.radius);
        EXPECT_EQ(result.touched, c.touched) << c.name;
        EXPECT_EQ(result.pieces.size(), c.pieces) << c.name;
        // Every kept piece must have at least two points, be long enough, and lie on or outside
        // the circle, within a float tolerance.
        for (const auto& piece : result.pieces) {
            EXPECT_GE(piece.size(), 4u) << c.name;
            EXPECT_GE(polylineLength(piece), ERASE_MIN_PIECE) << c.name;
            for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
                EXPECT_GE(std::hypot(piece[i] - c.centre.x, piece[i + 1] - c.centre.y), c.radius - 1e-9) << c.name;
        }
    }
}

} // namespace
} // namespace vl::board
