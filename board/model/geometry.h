#pragma once
// Geometry of objects: bounds, rotated frames, hit tests, selection rectangles and frames.
#include "board/model/object.h"
#include "board/model/text_layout.h"

#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace vl::board {

inline constexpr double HIT_TOLERANCE = 6;
inline constexpr int SNAP_OBJECTS_MAX = 200;

struct Rect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    Point centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

Rect rectOf(const Box& box);
// Rectangles overlap when they touch.
bool overlaps(const Rect& a, const Rect& b);
bool contains(const Rect& r, Point p);

// A box turned by `angle` (radians, clockwise on screen) about `pivot`.
struct Frame {
    Box box;
    Point pivot;
    double angle = 0;
    std::array<Point, 4> corners() const;
    Rect aabb() const;
    // `p` in the frame's unrotated coordinates.
    Point toLocal(Point p) const;
};

// The drawn width of an object's line: 18 for highlights, else `size` (default 4).
double strokeWidthOf(const BObject& object);
// A rotated type with a rotation other than 0.
bool isRotated(const BObject& object);
// The unrotated box of a box-like object: its `box`, else the two corner points; a text box its
// estimated box.
std::optional<Box> boxOf(const BObject& object, const FormulaMeasures& measured = {});
// The frame of a rotated type: images and shapes turn about the box centre, text about its anchor.
std::optional<Frame> frameOf(const BObject& object, const FormulaMeasures& measured = {});

// Redraw and selection bounds.
Rect boundsOf(const BObject& object, const FormulaMeasures& measured = {});

double distanceToSegment(Point p, Point a, Point b);
// Distance to a polyline of flat points (a single point: distance to it); closed adds the edge back.
double distanceToPolyline(Point p, const std::vector<double>& points, bool closed = false);
// Even-odd rule; false for fewer than 3 vertices.
bool insidePolygon(Point p, const std::vector<double>& points);

bool hitTest(const BObject& object, Point p, double tolerance = HIT_TOLERANCE);
// The eraser's outline test for RECT and ELLIPSE (false for other types).
bool edgeHit(const BObject& object, Point p, double tolerance = HIT_TOLERANCE);
// The last object in z order that the point hits, or none.
const BObject* topObjectAt(const std::vector<const BObject*>& zOrdered, Point p, double tolerance = HIT_TOLERANCE);

// Separating-axis test of two convex polygons.
bool convexOverlap(const std::vector<Point>& a, const std::vector<Point>& b);
bool segmentMeetsRect(Point a, Point b, const Rect& r);
// Whether an object touches a selection rectangle.
bool touchesRect(const BObject& object, const Rect& r);

// The selection frame: a single rotated object's own frame, else the box around all (rotation 0).
std::optional<Frame> selectionFrame(const std::vector<const BObject*>& selected);

// Whole groups of the chosen ids (pieces of one long stroke), in z order.
QStringList expandGroups(const QStringList& ids, const std::vector<const BObject*>& zOrdered);

struct SnapTargets {
    std::vector<double> xs;
    std::vector<double> ys;
};
// Left, centre, right and top, centre, bottom of at most 200 visible unselected objects nearest to
// the selection frame's centre.
SnapTargets snapTargets(const std::vector<const BObject*>& objects, const QStringList& selected,
    const Rect& selection, const Rect& visible);

} // namespace vl::board
