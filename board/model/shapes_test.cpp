/*
 * Checks the shape module end to end: menu order and name round trips, the kind-to-object-type
 * mapping and square frames, parsing of the sides input, fixed vertex tables scaled into a frame,
 * the normalised star, the inscribed regular polygon and the dash pattern.
 */
#include "board/model/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vl::board {
namespace {

TEST(Shapes, MenuOrderNamesAndTypes)
{
    QStringList names;
    for (ShapeKind kind : shapeMenu())
        names.push_back(shapeName(kind));
    EXPECT_EQ(names.join(QLatin1Char(',')),
        QStringLiteral("triangle,right_triangle,square,rect,parallelogram,diamond,trapezoid,circle,ellipse,"
                       "regular_polygon,line,arrow,star"));
    for (ShapeKind kind : shapeMenu())
        EXPECT_EQ(shapeFromName(shapeName(kind)), kind);
    // A name outside the table has no kind.
    EXPECT_FALSE(shapeFromName(QStringLiteral("hexagon")));

    const std::pair<ShapeKind, ObjectType> types[] = {{ShapeKind::Line, ObjectType::Line},
        {ShapeKind::Arrow, ObjectType::Arrow}, {ShapeKind::Rect, ObjectType::Rect},
        {ShapeKind::Circle, ObjectType::Ellipse}, {ShapeKind::Ellipse, ObjectType::Ellipse},
        {ShapeKind::Square, ObjectType::Polygon}, {ShapeKind::Star, ObjectType::Polygon},
        {ShapeKind::RegularPolygon, ObjectType::Polygon}};
    for (const auto& [kind, type] : types)
        EXPECT_EQ(shapeObjectType(kind), type) << shapeName(kind).toStdString();
    EXPECT_TRUE(shapeHasEvenFrame(ShapeKind::Square));
    EXPECT_TRUE(shapeHasEvenFrame(ShapeKind::Circle));
    EXPECT_TRUE(shapeHasEvenFrame(ShapeKind::RegularPolygon));
    EXPECT_FALSE(shapeHasEvenFrame(ShapeKind::Rect));
}

TEST(Shapes, SidesInput)
{
    // Ints, doubles and numeric strings are read; 4 and 13 clamp to 5 and 12, 7.5 rounds up to 8,
    // and a non-number, an invalid QVariant or NaN falls back to 6.
    const std::pair<QVariant, int> cases[] = {{QVariant(5), 5}, {QVariant(12), 12}, {QVariant(4), 5},
        {QVariant(13), 12}, {QVariant(7.5), 8}, {QVariant(QStringLiteral("9")), 9}, {QVariant(QStringLiteral("abc")), 6},
        {QVariant(), 6}, {QVariant(std::nan("")), 6}};
    for (const auto& [input, sides] : cases)
        EXPECT_EQ(regularPolygonSides(input), sides) << input.toString().toStdString();
}

TEST(Shapes, FixedTablesMapToTheFrame)
{
    // Frame at (100, 50), 200 wide and 80 high: u maps to 100 + 200u and v to 50 + 80v, so the
    // triangle apex (0.5, 0) becomes (200, 50).
    const Box frame{100, 50, 200, 80};
    EXPECT_EQ(shapeVertices(ShapeKind::Triangle, frame), (std::vector<double>{200, 50, 300, 130, 100, 130}));
    EXPECT_EQ(shapeVertices(ShapeKind::Parallelogram, frame),
        (std::vector<double>{150, 50, 300, 50, 250, 130, 100, 130}));
    EXPECT_EQ(shapeVertices(ShapeKind::Diamond, frame), (std::vector<double>{200, 50, 300, 90, 200, 130, 100, 90}));
    EXPECT_EQ(shapeVertices(ShapeKind::Trapezoid, frame),
        (std::vector<double>{150, 50, 250, 50, 300, 130, 100, 130}));
    // The right angle sits at the bottom-left corner, (100, 130).
    EXPECT_EQ(shapeVertices(ShapeKind::RightTriangle, frame), (std::vector<double>{100, 50, 300, 130, 100, 130}));
    // Line is not a polygon kind, so it gets no vertices.
    EXPECT_TRUE(shapeVertices(ShapeKind::Line, frame).empty());
}

TEST(Shapes, StarFillsTheUnitFrame)
{
    const auto star = unitVertices(ShapeKind::Star);
    ASSERT_EQ(star.size(), 10u);
    // The starting values lie inside [0, 1], so the loop must reach the extremes for the checks to
    // pass.
    double minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const Point& p : star) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 1);
    EXPECT_DOUBLE_EQ(minY, 0);
    EXPECT_DOUBLE_EQ(maxY, 1);
    EXPECT_DOUBLE_EQ(star[0].x, 0.5) << "first point at the top";
    EXPECT_DOUBLE_EQ(star[0].y, 0);
}

TEST(Shapes, RegularPolygonIsInscribedNotStretched)
{
    // A 200 × 100 frame holds a circle of radius 50 centred at (100, 50); every vertex must lie on
    // it, so the hexagon is not widened to 200.
    const auto points = shapeVertices(ShapeKind::RegularPolygon, Box{0, 0, 200, 100}, 6);
    ASSERT_EQ(points.size(), 12u);
    EXPECT_NEAR(points[0], 100, 1e-9);
    EXPECT_NEAR(points[1], 0, 1e-9) << "first vertex at the top";
    for (std::size_t i = 0; i < points.size(); i += 2)
        EXPECT_NEAR(std::hypot(points[i] - 100, points[i + 1] - 50), 50, 1e-9);
    // 40 sides clamp to 12, giving 24 coordinates.
    EXPECT_EQ(shapeVertices(ShapeKind::RegularPolygon, Box{0, 0, 10, 10}, 40).size(), 24u) << "sides clamped";
}

TEST(Shapes, DashPattern)
{
    EXPECT_EQ(dashPattern(4).dash, 12);
    EXPECT_EQ(dashPattern(4).gap, 8);
}

} // namespace
} // namespace vl::board
