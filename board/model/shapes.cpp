/*
 * Maps the shape menu onto board objects. One name table gives the menu order, the names and the
 * lookups; shapeObjectType decides which kinds become polygons, and only those get vertices. These
 * come either from unit-frame tables scaled into the dragged frame or, for the regular polygon,
 * from points computed on the largest circle the frame holds.
 */
#include "board/model/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl::board {

namespace {
struct ShapeEntry {
    ShapeKind kind;
    const char* name;
};

// Order here is the menu order, and names must be unique because lookups return the first match.
constexpr ShapeEntry kShapes[] = {
    {ShapeKind::Triangle, "triangle"},
    {ShapeKind::RightTriangle, "right_triangle"},
    {ShapeKind::Square, "square"},
    {ShapeKind::Rect, "rect"},
    {ShapeKind::Parallelogram, "parallelogram"},
    {ShapeKind::Diamond, "diamond"},
    {ShapeKind::Trapezoid, "trapezoid"},
    {ShapeKind::Circle, "circle"},
    {ShapeKind::Ellipse, "ellipse"},
    {ShapeKind::RegularPolygon, "regular_polygon"},
    {ShapeKind::Line, "line"},
    {ShapeKind::Arrow, "arrow"},
    {ShapeKind::Star, "star"},
};

// Radius of the inner star points relative to the outer radius of 1.
constexpr double kStarInner = 0.381966;

std::vector<Point> starUnit()
{
    std::vector<Point> raw;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36° apart, starting at -90°, which is the top when y grows downward; even
        // indices are outer points.
        const double angle = (-90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const double radius = i % 2 == 0 ? 1.0 : kStarInner;
        raw.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    double minX = raw[0].x, maxX = raw[0].x, minY = raw[0].y, maxY = raw[0].y;
    for (const Point& p : raw) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Rescaling by the raw extents makes the star touch all four sides of the unit frame, so it
    // fills the dragged frame; its first point lands at (0.5, 0).
    std::vector<Point> unit;
    for (const Point& p : raw)
        unit.push_back({(p.x - minX) / (maxX - minX), (p.y - minY) / (maxY - minY)});
    return unit;
}
} // namespace

const std::vector<ShapeKind>& shapeMenu()
{
    // Built once from the table on first call; later calls return the same vector.
    static const std::vector<ShapeKind> menu = [] {
        std::vector<ShapeKind> kinds;
        for (const ShapeEntry& entry : kShapes)
            kinds.push_back(entry.kind);
        return kinds;
    }();
    return menu;
}

QString shapeName(ShapeKind kind)
{
    for (const ShapeEntry& entry : kShapes) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    // A kind missing from the table gets an empty name.
    return {};
}

std::optional<ShapeKind> shapeFromName(const QString& name)
{
    for (const ShapeEntry& entry : kShapes) {
        // Exact, case-sensitive match; unknown names give nullopt.
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

ObjectType shapeObjectType(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Line:
        return ObjectType::Line;
    case ShapeKind::Arrow:
        return ObjectType::Arrow;
    case ShapeKind::Rect:
        return ObjectType::Rect;
    case ShapeKind::Ellipse:
    // A circle is stored as an ellipse; its square frame comes from shapeHasEvenFrame instead.
    case ShapeKind::Circle:
        return ObjectType::Ellipse;
    default:
        return ObjectType::Polygon;
    }
}

bool shapeHasEvenFrame(ShapeKind kind)
{
    return kind == ShapeKind::Square || kind == ShapeKind::Circle || kind == ShapeKind::RegularPolygon;
}

int regularPolygonSides(const QVariant& input)
{
    bool ok = false;
    const double value = input.toDouble(&ok);
    // Numeric strings and doubles are both accepted; NaN is caught here because clamp would let it
    // through.
    if (!ok || std::isnan(value))
        return POLYGON_SIDES_DEFAULT;
    // Rounds halves up, so 7.5 gives 8; values such as 4 or 13 are then clamped to 5 or 12.
    const double rounded = std::floor(value + 0.5);
    return static_cast<int>(std::clamp(rounded, double(POLYGON_SIDES_MIN), double(POLYGON_SIDES_MAX)));
}

std::vector<Point> unitVertices(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Triangle:
        // Coordinates grow right and down, so v = 0 is the frame's top edge.
        return {{0.5, 0}, {1, 1}, {0, 1}};
    case ShapeKind::RightTriangle:
        return {{0, 0}, {1, 1}, {0, 1}};
    case ShapeKind::Square:
        return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    case ShapeKind::Parallelogram:
        return {{0.25, 0}, {1, 0}, {0.75, 1}, {0, 1}};
    case ShapeKind::Diamond:
        return {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
    case ShapeKind::Trapezoid:
        return {{0.25, 0}, {0.75, 0}, {1, 1}, {0, 1}};
    case ShapeKind::Star:
        return starUnit();
    // The kinds drawn as rect, ellipse, line or arrow, and the regular polygon, have no table.
    default:
        return {};
    }
}

std::vector<double> shapeVertices(ShapeKind kind, const Box& frame, int sides)
{
    std::vector<double> points;
    if (kind == ShapeKind::RegularPolygon) {
        // Clamped again so that a caller bypassing regularPolygonSides still gets 5 to 12 sides.
        const int n = std::clamp(sides, POLYGON_SIDES_MIN, POLYGON_SIDES_MAX);
        // Half the smaller side, with abs so that a frame dragged leftward or upward still gives a
        // positive radius; the centre uses the signed sizes and stays the frame's centre. For a
        // 200 × 100 frame: radius 50, centre (100, 50).
        const double radius = std::min(std::abs(frame.w), std::abs(frame.h)) / 2;
        const double cx = frame.x + frame.w / 2;
        const double cy = frame.y + frame.h / 2;
        for (int i = 0; i < n; ++i) {
            // Starts at -90°, the top, so the first vertex in the 200 × 100 example is (100, 0).
            const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
            points.push_back(cx + radius * std::cos(angle));
            points.push_back(cy + radius * std::sin(angle));
        }
        return points;
    }
    // Leaves rect, ellipse, line and arrow with an empty list.
    if (shapeObjectType(kind) != ObjectType::Polygon)
        return points;
    for (const Point& p : unitVertices(kind)) {
        // Scales each unit vertex into the frame; a negative width or height mirrors the shape.
        points.push_back(frame.x + p.x * frame.w);
        points.push_back(frame.y + p.y * frame.h);
    }
    return points;
}

DashPattern dashPattern(double width)
{
    // Width 4 gives a 12 dash and an 8 gap.
    return {3 * width, 2 * width};
}

} // namespace vl::board
