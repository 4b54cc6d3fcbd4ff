/*
 * Works out where board objects sit and what a point or rectangle touches. Each object reduces to
 * one of three shapes: flat x,y points for paths and polygons, an unrotated box, or a Frame, which
 * is a box turned about a pivot, for rotated types. boundsOf pads these shapes by half the stroke
 * width plus a fixed margin. Hit tests, eraser edge tests and rubber-band selection start from
 * those bounds or frames and refine them with distance, crossing-number and separating-axis tests.
 * Selection frames, group expansion and snap targets combine many objects, and the last element of
 * a z-ordered vector counts as topmost.
 */
#include "board/model/geometry.h"

#include "board/model/palette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace vl::board {

namespace {
// Padding added beyond half the stroke width in bounds and hit margins, so a width-4 shape is
// padded by 4.
constexpr double kFrameMargin = 2;
// Stroke width used when an object has no size.
constexpr double kDefaultWidth = 4;

// Rotation is stored in hundredths of a degree: 4500 becomes 45°, then π/4 radians; a missing
// rotation gives 0.
double angleOf(const BObject& object)
{
    return object.props.rotation.value_or(0) / 100.0 * std::numbers::pi / 180.0;
}

// Standard 2D rotation of p about pivot; with y growing downward, a positive angle turns clockwise
// on screen.
Point rotateAbout(Point p, Point pivot, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = p.x - pivot.x, dy = p.y - pivot.y;
    return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
}

Rect inflate(const Rect& r, double by)
{
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

// Box around flat x,y pairs; a trailing odd coordinate is ignored, and fewer than two values gives
// no box.
std::optional<Rect> pointsBox(const std::vector<double>& points)
{
    if (points.size() < 2)
        return std::nullopt;
    Rect r{points[0], points[1], points[0], points[1]};
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        r.x0 = std::min(r.x0, points[i]);
        r.x1 = std::max(r.x1, points[i]);
        r.y0 = std::min(r.y0, points[i + 1]);
        r.y1 = std::max(r.y1, points[i + 1]);
    }
    return r;
}

Rect unionOf(const Rect& a, const Rect& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Corners in perimeter order, which convexOverlap relies on because it treats consecutive points
// as edges.
std::vector<Point> cornersOf(const Rect& r)
{
    return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
}

// Types that are hit-tested as filled boxes rather than as lines.
bool isBoxType(ObjectType type)
{
    return type == ObjectType::Rect || type == ObjectType::Ellipse || type == ObjectType::Image
        || type == ObjectType::Text;
}
} // namespace

// Normalises a negative width or height: {10, 0, -4, 5} gives x 6..10, y 0..5.
Rect rectOf(const Box& box)
{
    return {std::min(box.x, box.x + box.w), std::min(box.y, box.y + box.h), std::max(box.x, box.x + box.w),
        std::max(box.y, box.y + box.h)};
}

// Inclusive on every edge, so rectangles sharing only a border or a corner count as overlapping.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool contains(const Rect& r, Point p)
{
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// Rotates the normalised box corners about the pivot and keeps them in perimeter order.
std::array<Point, 4> Frame::corners() const
{
    const Rect r = rectOf(box);
    return {rotateAbout({r.x0, r.y0}, pivot, angle), rotateAbout({r.x1, r.y0}, pivot, angle),
        rotateAbout({r.x1, r.y1}, pivot, angle), rotateAbout({r.x0, r.y1}, pivot, angle)};
}

Rect Frame::aabb() const
{
    const auto c = corners();
    // Seeding with the first corner starts the union at a real point rather than at the origin.
    Rect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Point& p : c)
        r = unionOf(r, Rect{p.x, p.y, p.x, p.y});
    return r;
}

Point Frame::toLocal(Point p) const
{
    // Inverse rotation, so callers can compare a point with the unrotated box.
    return rotateAbout(p, pivot, -angle);
}

double strokeWidthOf(const BObject& object)
{
    if (object.type == ObjectType::Highlight)
        return HIGHLIGHT_WIDTH;
    return object.props.size.value_or(kDefaultWidth);
}

bool isRotated(const BObject& object)
{
    return isRotatedType(object.type) && object.props.rotation.value_or(0) != 0;
}

std::optional<Box> boxOf(const BObject& object, const FormulaMeasures& measured)
{
    // Text comes first, so its estimate wins over any stored box.
    if (object.type == ObjectType::Text)
        return estimatedTextBox(object.props, measured);
    if (object.props.box)
        return object.props.box;
    // A rect or ellipse without a box uses its first two points as opposite corners: {10, 20, 0,
    // 0} gives Box{0, 0, 10, 20}.
    if ((object.type == ObjectType::Rect || object.type == ObjectType::Ellipse) && object.props.points.size() >= 4) {
        const auto& p = object.props.points;
        const Rect r{std::min(p[0], p[2]), std::min(p[1], p[3]), std::max(p[0], p[2]), std::max(p[1], p[3])};
        return Box{r.x0, r.y0, r.width(), r.height()};
    }
    return std::nullopt;
}

std::optional<Frame> frameOf(const BObject& object, const FormulaMeasures& measured)
{
    if (!isRotatedType(object.type))
        return std::nullopt;
    const auto box = boxOf(object, measured);
    if (!box)
        return std::nullopt;
    // Built even when rotation is 0, so edgeHit gets an identity frame. Text without an anchor
    // point turns about the origin.
    Frame frame;
    frame.box = *box;
    frame.angle = angleOf(object);
    if (object.type == ObjectType::Text) {
        const auto& p = object.props.points;
        frame.pivot = p.size() >= 2 ? Point{p[0], p[1]} : Point{};
    } else {
        frame.pivot = rectOf(*box).centre();
    }
    return frame;
}

Rect boundsOf(const BObject& object, const FormulaMeasures& measured)
{
    // Example: a width-8 stroke gives margin 6, so points over x 10..20 give bounds 4..26. Text is
    // never padded. Rotated shapes use the axis-aligned box of their turned corners. An object
    // with neither box nor points gets a margin-sized square around the origin.
    const double margin = strokeWidthOf(object) / 2 + kFrameMargin;
    if (isRotated(object)) {
        if (const auto frame = frameOf(object, measured)) {
            const Rect r = frame->aabb();
            return object.type == ObjectType::Text ? r : inflate(r, margin);
        }
    }
    if (object.type == ObjectType::Text)
        return rectOf(estimatedTextBox(object.props, measured));
    if (const auto box = boxOf(object, measured))
        return inflate(rectOf(*box), margin);
    if (const auto r = pointsBox(object.props.points))
        return inflate(*r, margin);
    return inflate(Rect{}, margin);
}

double distanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToPolyline(Point p, const std::vector<double>& points, bool closed)
{
    const int n = static_cast<int>(points.size() / 2);
    // Infinity makes every tolerance comparison fail for an empty list.
    if (n == 0)
        return std::numeric_limits<double>::infinity();
    const auto at = [&](int i) { return Point{points[2 * i], points[2 * i + 1]}; };
    if (n == 1)
        return std::hypot(p.x - points[0], p.y - points[1]);
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < n; ++i)
        best = std::min(best, distanceToSegment(p, at(i), at(i + 1)));
    // The closing edge is added only with three or more points; with two it would repeat the
    // single segment.
    if (closed && n > 2)
        best = std::min(best, distanceToSegment(p, at(n - 1), at(0)));
    return best;
}

bool insidePolygon(Point p, const std::vector<double>& points)
{
    const int n = static_cast<int>(points.size() / 2);
    if (n < 3)
        return false;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = points[2 * i], yi = points[2 * i + 1];
        const double xj = points[2 * j], yj = points[2 * j + 1];
        // Crossing test with a ray to the right of p. The straddle check guarantees yi != yj, so
        // the division is never by zero and horizontal edges are skipped.
        if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Paths and polygon outlines accept points within half the stroke width plus tolerance. Unrotated
// boxes use boundsOf, which pads by half width plus 2 and does not use tolerance: a width-4 rect
// {0,0,100,50} hits up to x 104. Rotated boxes test the point in frame coordinates against the
// padded unrotated box, so the empty corners of the turned bounding box miss.
bool hitTest(const BObject& object, Point p, double tolerance)
{
    const double half = strokeWidthOf(object) / 2;
    if (isPathType(object.type))
        return distanceToPolyline(p, object.props.points) <= half + tolerance;
    if (object.type == ObjectType::Polygon) {
        return distanceToPolyline(p, object.props.points, true) <= half + tolerance
            || insidePolygon(p, object.props.points);
    }
    if (!isBoxType(object.type))
        return false;
    if (isRotated(object)) {
        const auto frame = frameOf(object);
        if (!frame)
            return false;
        const double margin = object.type == ObjectType::Text ? kFrameMargin : half + kFrameMargin;
        return contains(inflate(rectOf(frame->box), margin), frame->toLocal(p));
    }
    return contains(boundsOf(object), p);
}

bool edgeHit(const BObject& object, Point p, double tolerance)
{
    if (object.type != ObjectType::Rect && object.type != ObjectType::Ellipse)
        return false;
    const auto frame = frameOf(object);
    if (!frame)
        return false;
    // r is the half-width of the outline band that is hit. It is measured in frame coordinates, so
    // rotation is respected.
    const double r = strokeWidthOf(object) / 2 + tolerance;
    const Rect box = rectOf(frame->box);
    const Point local = frame->toLocal(p);
    const Point centre = box.centre();
    const double u = local.x - centre.x, v = local.y - centre.y;
    const double a = box.width() / 2, b = box.height() / 2;
    if (object.type == ObjectType::Rect) {
        // The point must be inside the box grown by r and outside the box shrunk by r. For 100x60,
        // width 4 and tolerance 6: r = 8 and b = 30, so y 5 (|v| 25 ≥ 22) hits and the centre
        // misses.
        return std::abs(u) <= a + r && std::abs(v) <= b + r && (std::abs(u) >= a - r || std::abs(v) >= b - r);
    }
    if (a <= 0 || b <= 0) {
        // A flat ellipse is drawn as its axis segment.
        return distanceToSegment({u, v}, {-a, -b}, {a, b}) <= r;
    }
    // k is 1 on the rim, and |k − 1| times the shorter semi-axis estimates the distance to it. At
    // (50, −7) on a 100x60 ellipse, k = 37/30, so the estimate is 7, within r = 8.
    const double k = std::sqrt((u / a) * (u / a) + (v / b) * (v / b));
    return std::abs(k - 1) * std::min(a, b) <= r;
}

const BObject* topObjectAt(const std::vector<const BObject*>& zOrdered, Point p, double tolerance)
{
    // Walks from the back, so the last element, drawn on top, wins.
    for (auto it = zOrdered.rbegin(); it != zOrdered.rend(); ++it) {
        if (hitTest(**it, p, tolerance))
            return *it;
    }
    return nullptr;
}

bool convexOverlap(const std::vector<Point>& a, const std::vector<Point>& b)
{
    if (a.empty() || b.empty())
        return false;
    // Each edge normal of `edges` serves as an axis, and both polygons are projected onto it.
    // Zero-length edges from repeated vertices give no axis. Strict comparisons mean projections
    // that only touch do not separate.
    const auto separated = [](const std::vector<Point>& edges, const std::vector<Point>& p, const std::vector<Point>& q) {
        const std::size_t n = edges.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point e0 = edges[i], e1 = edges[(i + 1) % n];
            const double nx = -(e1.y - e0.y), ny = e1.x - e0.x;
            if (nx == 0 && ny == 0)
                continue;
            double pMin = std::numeric_limits<double>::infinity(), pMax = -pMin;
            double qMin = pMin, qMax = -pMin;
            for (const Point& v : p) {
                const double d = v.x * nx + v.y * ny;
                pMin = std::min(pMin, d);
                pMax = std::max(pMax, d);
            }
            for (const Point& v : q) {
                const double d = v.x * nx + v.y * ny;
                qMin = std::min(qMin, d);
                qMax = std::max(qMax, d);
            }
            if (pMax < qMin || qMax < pMin)
                return true;
        }
        return false;
    };
    // Both polygons' normals are needed: a box near a diamond's corner is separated only by the
    // diamond's diagonal axes.
    return !separated(a, a, b) && !separated(b, a, b);
}

bool segmentMeetsRect(Point a, Point b, const Rect& r)
{
    // Liang–Barsky clipping of the segment against the rectangle (edges included).
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // p of zero means the segment is parallel to that edge; it misses when it lies on the
        // outer side (q < 0).
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p marks entry and raises t0, positive p marks exit and lowers t1. For
        // (0,50)→(100,50) against x 40..60: t0 = 0.4, t1 = 0.6, so the segment meets.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool touchesRect(const BObject& object, const Rect& r)
{
    // Rejects cheaply on padded bounds first. Rotated shapes are then refined by separating axes
    // on their exact corners. Box-like shapes accept on the bounds overlap. Paths need a segment
    // or their single point inside r, with no stroke width in that refinement.
    if (!overlaps(boundsOf(object), r))
        return false;
    if (isRotated(object)) {
        const auto frame = frameOf(object);
        if (!frame)
            return false;
        const auto c = frame->corners();
        return convexOverlap({c.begin(), c.end()}, cornersOf(r));
    }
    if (isBoxType(object.type) || object.props.box)
        return true;
    const auto& pts = object.props.points;
    const int n = static_cast<int>(pts.size() / 2);
    if (n == 0)
        return false;
    if (n == 1)
        return contains(r, {pts[0], pts[1]});
    for (int i = 0; i + 1 < n; ++i) {
        if (segmentMeetsRect({pts[2 * i], pts[2 * i + 1]}, {pts[2 * i + 2], pts[2 * i + 3]}, r))
            return true;
    }
    // Only polygons add the closing edge from the last point back to the first.
    return object.type == ObjectType::Polygon && n > 2
        && segmentMeetsRect({pts[2 * n - 2], pts[2 * n - 1]}, {pts[0], pts[1]}, r);
}

std::optional<Frame> selectionFrame(const std::vector<const BObject*>& selected)
{
    if (selected.empty())
        return std::nullopt;
    // A single rotated object keeps its own angle and pivot.
    if (selected.size() == 1 && isRotated(*selected.front())) {
        if (auto frame = frameOf(*selected.front()))
            return frame;
    }
    std::optional<Rect> all;
    for (const BObject* object : selected) {
        Rect r = boundsOf(*object);
        // Rotated objects contribute their frame's axis-aligned box without stroke margin; the
        // union becomes an unrotated frame pivoting at its centre.
        if (isRotated(*object)) {
            if (const auto frame = frameOf(*object))
                r = frame->aabb();
        }
        all = all ? unionOf(*all, r) : r;
    }
    Frame frame;
    frame.box = Box{all->x0, all->y0, all->width(), all->height()};
    frame.pivot = all->centre();
    return frame;
}

QStringList expandGroups(const QStringList& ids, const std::vector<const BObject*>& zOrdered)
{
    const std::set<QString> chosen(ids.begin(), ids.end());
    std::set<QString> groups;
    // First pass collects the group ids of chosen objects. The second emits every chosen or
    // grouped object in z order, so ids absent from zOrdered are dropped and duplicates appear
    // once.
    for (const BObject* object : zOrdered) {
        if (chosen.count(object->id) && !object->groupId.isEmpty())
            groups.insert(object->groupId);
    }
    QStringList out;
    for (const BObject* object : zOrdered) {
        if (chosen.count(object->id) || (!object->groupId.isEmpty() && groups.count(object->groupId)))
            out.push_back(object->id);
    }
    return out;
}

SnapTargets snapTargets(const std::vector<const BObject*>& objects, const QStringList& selected,
    const Rect& selection, const Rect& visible)
{
    const std::set<QString> skip(selected.begin(), selected.end());
    const Point centre = selection.centre();
    std::vector<std::pair<double, Rect>> candidates;
    for (const BObject* object : objects) {
        if (skip.count(object->id))
            continue;
        // Only unselected objects whose bounds meet the visible rectangle are ranked, by centre
        // distance to the selection.
        const Rect r = boundsOf(*object);
        if (!overlaps(r, visible))
            continue;
        const Point c = r.centre();
        candidates.emplace_back(std::hypot(c.x - centre.x, c.y - centre.y), r);
    }
    // stable_sort keeps input order for equal distances, and the cap keeps the nearest
    // SNAP_OBJECTS_MAX.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (candidates.size() > static_cast<std::size_t>(SNAP_OBJECTS_MAX))
        candidates.resize(SNAP_OBJECTS_MAX);
    SnapTargets targets;
    for (const auto& [distance, r] : candidates) {
        // Each kept object adds three x and three y values, nearest first, so xs and ys stay the
        // same length.
        targets.xs.insert(targets.xs.end(), {r.x0, r.centre().x, r.x1});
        targets.ys.insert(targets.ys.end(), {r.y0, r.centre().y, r.y1});
    }
    return targets;
}

} // namespace vl::board
