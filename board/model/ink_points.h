#pragma once
// Point processing for ink: cutting long strokes, point spacing, highlighter straightening and
// partial erasing.
#include "board/model/units.h"

#include <QByteArray>
#include <utility>
#include <vector>

namespace vl::board {

inline constexpr int MAX_POINTS = 600;
inline constexpr double POINT_SPACING_MIN = 0.75;
inline constexpr double HIGHLIGHT_FLAT_RATIO = 0.18;
inline constexpr double ERASE_MIN_PIECE = 1;

// Point ranges [first, last] (inclusive) of the pieces of an n-point path: at most 600 points each,
// every following piece starting with the previous piece's last point.
std::vector<std::pair<int, int>> cutRanges(int pointCount);
// The flat point lists of the pieces.
std::vector<std::vector<double>> cutPoints(const std::vector<double>& points);
// Per-point bytes (thick-thin width factors) cut along the same ranges.
std::vector<QByteArray> cutInk(const QByteArray& ink);

// A new input point is kept only when at least 0.75 board units from the last kept point.
bool acceptsPoint(Point last, Point candidate);

// The highlight segment from the press point to the current point, horizontal when
// |dy| ≤ 0.18 × |dx|.
std::pair<Point, Point> straightHighlight(Point press, Point current);

// Result of erasing a path with a circle: untouched, or the remaining pieces (empty = all erased).
struct EraseResult {
    bool touched = false;
    std::vector<std::vector<double>> pieces;
};
EraseResult erasePath(const std::vector<double>& points, Point centre, double radius);

double polylineLength(const std::vector<double>& points);

} // namespace vl::board
