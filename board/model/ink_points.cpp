/*
 * Splits flat x, y point lists and their per-point ink bytes into overlapping pieces, filters
 * input points by spacing, flattens highlighter segments and cuts a path where an erasing circle
 * crosses it. cutRanges computes the index ranges once, and both cutPoints and cutInk cut along
 * them, so a piece's points and ink bytes stay aligned. erasePath walks the path segment by
 * segment. For each segment, insideSpan finds the part inside the circle, and closePiece ends the
 * current piece, keeping it only if it is long enough.
 */
#include "board/model/ink_points.h"

#include <cmath>

namespace vl::board {

std::vector<std::pair<int, int>> cutRanges(int pointCount)
{
    std::vector<std::pair<int, int>> ranges;
    if (pointCount <= 0)
        return ranges;
    int first = 0;
    while (true) {
        // Inclusive last index. For 1300 points the ranges are [0, 599], [599, 1198] and [1198,
        // 1299], giving pieces of 600, 600 and 102 points.
        const int last = std::min(first + MAX_POINTS, pointCount) - 1;
        ranges.emplace_back(first, last);
        if (last == pointCount - 1)
            break;
        // The next piece starts on this piece's last point, so the pieces join without a gap, and
        // each piece after the first adds at most MAX_POINTS − 1 new points.
        first = last;
    }
    return ranges;
}

std::vector<std::vector<double>> cutPoints(const std::vector<double>& points)
{
    std::vector<std::vector<double>> pieces;
    // The count is points.size() / 2, so a trailing unpaired coordinate is dropped.
    for (const auto& [first, last] : cutRanges(static_cast<int>(points.size() / 2)))
        pieces.emplace_back(points.begin() + 2 * first, points.begin() + 2 * (last + 1));
    return pieces;
}

std::vector<QByteArray> cutInk(const QByteArray& ink)
{
    std::vector<QByteArray> pieces;
    // There is one ink byte per point, so the byte count is cut exactly like a point count.
    for (const auto& [first, last] : cutRanges(static_cast<int>(ink.size())))
        pieces.push_back(ink.mid(first, last - first + 1));
    return pieces;
}

bool acceptsPoint(Point last, Point candidate)
{
    // The test uses Euclidean distance and is inclusive. A point exactly 0.75 away is kept, and a
    // repeated point is rejected.
    return std::hypot(candidate.x - last.x, candidate.y - last.y) >= POINT_SPACING_MIN;
}

std::pair<Point, Point> straightHighlight(Point press, Point current)
{
    const double dx = current.x - press.x, dy = current.y - press.y;
    // A segment is flat when its slope is within the ratio. For example, dx 100 and dy 18 give 18
    // ≤ 18, so the end is moved to the press point's y. When dx and dy are both 0, the result
    // equals current anyway.
    if (std::abs(dy) <= HIGHLIGHT_FLAT_RATIO * std::abs(dx))
        return {press, {current.x, press.y}};
    return {press, current};
}

double polylineLength(const std::vector<double>& points)
{
    double length = 0;
    // Sums the distances between consecutive pairs. A list with fewer than two points gives 0.
    for (std::size_t i = 2; i + 1 < points.size(); i += 2)
        length += std::hypot(points[i] - points[i - 2], points[i + 1] - points[i - 1]);
    return length;
}

namespace {
// The part of segment a→b inside the circle as parameters [t0, t1] within [0, 1]; false when the
// segment does not cross the inside (a touch at one point does not count).
bool insideSpan(Point a, Point b, Point c, double r, double& t0, double& t1)
{
    // Solves |a + t(b − a) − c|² = r² as qa·t² + qb·t + qc = 0. With a (0,0), b (100,0), c (50,0)
    // and r 10, the coefficients are qa 10000, qb −10000 and qc 2400. The discriminant is 4e6 and
    // its root 2000, so t0 is 0.4 and t1 is 0.6.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fx = a.x - c.x, fy = a.y - c.y;
    const double qa = dx * dx + dy * dy;
    const double qb = 2 * (fx * dx + fy * dy);
    const double qc = fx * fx + fy * fy - r * r;
    // A zero-length segment has no direction to solve along.
    if (qa == 0)
        return false;
    const double disc = qb * qb - 4 * qa * qc;
    // A discriminant of 0 means a tangent touch, which is treated as a miss.
    if (disc <= 0)
        return false;
    const double root = std::sqrt(disc);
    t0 = std::max(0.0, (-qb - root) / (2 * qa));
    t1 = std::min(1.0, (-qb + root) / (2 * qa));
    // After clamping to [0, 1], t0 ≥ t1 means both crossings lie beyond the same end of the
    // segment.
    return t0 < t1;
}

void closePiece(std::vector<double>& piece, std::vector<std::vector<double>>& pieces)
{
    // A piece with fewer than two points, or shorter than ERASE_MIN_PIECE, is dropped. The piece
    // is always cleared so the next kept part starts fresh.
    if (piece.size() >= 4 && polylineLength(piece) >= ERASE_MIN_PIECE)
        pieces.push_back(std::move(piece));
    piece.clear();
}
} // namespace

EraseResult erasePath(const std::vector<double>& points, Point centre, double radius)
{
    EraseResult result;
    const int n = static_cast<int>(points.size() / 2);
    if (n == 0)
        return result;
    // A single point is touched when it lies within the radius, including on the circle. Its
    // pieces stay empty, so the whole path counts as erased.
    if (n == 1) {
        if (std::hypot(points[0] - centre.x, points[1] - centre.y) <= radius)
            result.touched = true;
        return result;
    }
    std::vector<double> piece;
    const auto add = [&](Point p) {
        piece.push_back(p.x);
        piece.push_back(p.y);
    };
    for (int i = 0; i + 1 < n; ++i) {
        const Point a{points[2 * i], points[2 * i + 1]};
        const Point b{points[2 * i + 2], points[2 * i + 3]};
        double t0 = 0, t1 = 0;
        // insideSpan rejects zero-length segments, so a repeated point strictly inside the circle
        // is caught here instead.
        if (a == b && std::hypot(a.x - centre.x, a.y - centre.y) < radius) {
            // A repeated point inside the circle goes with the erased part.
            result.touched = true;
            closePiece(piece, result.pieces);
            continue;
        }
        if (!insideSpan(a, b, centre, radius, t0, t1)) {
            // Consecutive outside segments share an endpoint, so `a` is added only when starting a
            // new piece.
            if (piece.empty())
                add(a);
            add(b);
            continue;
        }
        result.touched = true;
        // t0 > 0 means the segment enters the circle partway. The piece runs up to the entry point
        // and then ends.
        if (t0 > 0) {
            if (piece.empty())
                add(a);
            add({a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y)});
        }
        closePiece(piece, result.pieces);
        // t1 < 1 means the segment leaves the circle. The exit point starts a new piece that
        // continues to b.
        if (t1 < 1) {
            add({a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y)});
            add(b);
        }
    }
    closePiece(piece, result.pieces);
    // If no segment reached inside, any built pieces are discarded and the result reports the path
    // as untouched.
    if (!result.touched)
        result.pieces.clear();
    return result;
}

} // namespace vl::board
