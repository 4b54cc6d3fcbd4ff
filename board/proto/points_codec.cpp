/*
 * Converts board points to integer wire points and back, and delta-codes wire point lists into
 * flat [x, y, dx, dy, ...] arrays and back. toWirePoints rounds each coordinate through toWire and
 * fails as a whole if any coordinate fails. encodeDeltas and decodeDeltas keep running 64-bit
 * values, so each difference and each rebuilt coordinate is checked against int32 before
 * narrowing. encodeRun and decodeRun wrap a delta list together with the optional previous tail of
 * a stroke frame, which is kept absolute, not as a delta.
 */
#include "board/proto/points_codec.h"

#include "board/proto/wire_units.h"

#include <limits>

namespace vl::board::proto {
namespace {

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

std::optional<std::vector<WirePoint>> toWirePoints(std::span<const QPointF> boardPoints) {
    std::vector<WirePoint> out;
    out.reserve(boardPoints.size());
    for (const QPointF& p : boardPoints) {
        const auto x = toWire(p.x());
        const auto y = toWire(p.y());
        // One bad coordinate discards the whole list rather than dropping a point, so the result
        // always matches the input point for point.
        if (!x || !y) return std::nullopt;
        out.push_back({*x, *y});
    }
    return out;
}

QPointF fromWirePoint(WirePoint p) {
    return {fromWire(p.x), fromWire(p.y)};
}

std::optional<std::vector<std::int32_t>> encodeDeltas(std::span<const WirePoint> points) {
    std::vector<std::int32_t> out;
    out.reserve(points.size() * 2);
    // The previous point starts at the origin, which is why the first pair comes out absolute:
    // {123, 51} minus {0, 0}.
    std::int64_t px = 0;
    std::int64_t py = 0;
    for (const WirePoint& p : points) {
        // Differences are taken in 64 bits: from INT32_MIN to INT32_MAX the step is 4294967295,
        // which would wrap in int32 and is rejected here instead.
        const std::int64_t dx = std::int64_t(p.x) - px;
        const std::int64_t dy = std::int64_t(p.y) - py;
        if (!fitsInt32(dx) || !fitsInt32(dy)) return std::nullopt;
        out.push_back(std::int32_t(dx));
        out.push_back(std::int32_t(dy));
        // The next difference is taken from this absolute point; {123, 51} then {124, 50} gives 1,
        // -1.
        px = p.x;
        py = p.y;
    }
    return out;
}

std::optional<std::vector<WirePoint>> decodeDeltas(std::span<const std::int32_t> values) {
    // An odd length would leave an x without its y.
    if (values.size() % 2 != 0) return std::nullopt;
    std::vector<WirePoint> out;
    out.reserve(values.size() / 2);
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        x += values[i];
        y += values[i + 1];
        // Checked after every pair, so an overflow midway fails even if later deltas would bring
        // the sum back; {INT32_MAX, 0, 1, 0} fails at the second pair.
        if (!fitsInt32(x) || !fitsInt32(y)) return std::nullopt;
        out.push_back({std::int32_t(x), std::int32_t(y)});
    }
    return out;
}

// The same walk as decodeDeltas without allocating; the two must accept exactly the same inputs,
// and the tests compare them on every case.
bool deltasDecode(std::span<const std::int32_t> values) {
    if (values.size() % 2 != 0) return false;
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        x += values[i];
        y += values[i + 1];
        if (!fitsInt32(x) || !fitsInt32(y)) return false;
    }
    return true;
}

std::optional<EncodedRun> encodeRun(const PointRun& run) {
    auto points = encodeDeltas(run.points);
    if (!points) return std::nullopt;
    EncodedRun out;
    out.points = std::move(*points);
    // The tail is stored as two plain ints and stays empty when absent, which marks a first frame.
    if (run.prevTail) out.prevTail = {run.prevTail->x, run.prevTail->y};
    return out;
}

std::optional<PointRun> decodeRun(std::span<const std::int32_t> points,
                                  std::span<const std::int32_t> prevTail) {
    // A lone number or more than one pair is malformed; an empty tail is the first frame and is
    // accepted.
    if (!prevTail.empty() && prevTail.size() != 2) return std::nullopt;
    auto decoded = decodeDeltas(points);
    if (!decoded) return std::nullopt;
    PointRun run;
    run.points = std::move(*decoded);
    if (prevTail.size() == 2) run.prevTail = WirePoint{prevTail[0], prevTail[1]};
    return run;
}

} // namespace vl::board::proto
