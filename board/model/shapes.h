#pragma once
// The shape menu: object types, vertex tables and frames of the shapes a user can drag out.
#include "board/model/object.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace vl::board {

enum class ShapeKind {
    Triangle,
    RightTriangle,
    Square,
    Rect,
    Parallelogram,
    Diamond,
    Trapezoid,
    Circle,
    Ellipse,
    RegularPolygon,
    Line,
    Arrow,
    Star,
};

// The menu order.
const std::vector<ShapeKind>& shapeMenu();
QString shapeName(ShapeKind kind);
std::optional<ShapeKind> shapeFromName(const QString& name);

// line → LINE, arrow → ARROW, rect → RECT, ellipse and circle → ELLIPSE, the rest → POLYGON.
ObjectType shapeObjectType(ShapeKind kind);
// square, circle and regular_polygon are drawn in a square frame.
bool shapeHasEvenFrame(ShapeKind kind);

inline constexpr int POLYGON_SIDES_MIN = 5;
inline constexpr int POLYGON_SIDES_MAX = 12;
inline constexpr int POLYGON_SIDES_DEFAULT = 6;
// Rounded and clamped to 5…12; a non-number (or NaN) gives 6.
int regularPolygonSides(const QVariant& input);

// Vertices (u, v) in the unit frame for the kinds with a fixed table (and the star); empty for the
// others.
std::vector<Point> unitVertices(ShapeKind kind);
// Polygon vertices as a flat list x0, y0, … in the dragged frame. The regular polygon is
// inscribed in the frame's largest circle and not stretched. Empty for non-polygon kinds.
std::vector<double> shapeVertices(ShapeKind kind, const Box& frame, int sides = POLYGON_SIDES_DEFAULT);

// Dashed outlines: dash 3 × width, gap 2 × width.
struct DashPattern {
    double dash = 0;
    double gap = 0;
};
DashPattern dashPattern(double width);

} // namespace vl::board
