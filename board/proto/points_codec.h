#pragma once
// Delta-coded point lists of ObjectProps.points, StrokeProgress.points and Laser.points:
// [x0, y0, dx1, dy1, ...] in wire units, the first pair absolute, each later pair the
// difference from the previous (rounded) pair. `prev_tail` is the absolute last point of the
// previous frame of the same stroke or trail, empty in the first frame.
#include <QPointF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <google/protobuf/repeated_field.h>

namespace vl::board::proto {

struct WirePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const WirePoint&, const WirePoint&) = default;
};

// Board-unit points rounded to wire units; nullopt if any coordinate is not finite or too large.
std::optional<std::vector<WirePoint>> toWirePoints(std::span<const QPointF> boardPoints);
QPointF fromWirePoint(WirePoint p);

// Delta coding of absolute wire points; nullopt when a difference does not fit a sint32.
std::optional<std::vector<std::int32_t>> encodeDeltas(std::span<const WirePoint> points);
// Absolute points of a delta-coded list; nullopt for an odd length or a sum outside sint32.
std::optional<std::vector<WirePoint>> decodeDeltas(std::span<const std::int32_t> values);

// Whether decodeDeltas would succeed, without building the list.
bool deltasDecode(std::span<const std::int32_t> values);

// One frame of a stroke or trail: its new points and the tail of the frame before it.
struct PointRun {
    std::vector<WirePoint> points;
    std::optional<WirePoint> prevTail;
    friend bool operator==(const PointRun&, const PointRun&) = default;
};

struct EncodedRun {
    std::vector<std::int32_t> points;
    std::vector<std::int32_t> prevTail;  // empty or exactly [x, y]
};

std::optional<EncodedRun> encodeRun(const PointRun& run);
// nullopt when `points` does not decode or `prevTail` is neither empty nor one pair.
std::optional<PointRun> decodeRun(std::span<const std::int32_t> points,
                                  std::span<const std::int32_t> prevTail);

// Number of points in a delta-coded list (half its length, rounded down).
inline std::size_t pointCount(std::span<const std::int32_t> values) { return values.size() / 2; }

// Views of and assignment to the packed repeated fields of the generated messages.
inline std::span<const std::int32_t> asSpan(const google::protobuf::RepeatedField<std::int32_t>& f) {
    return {f.data(), std::size_t(f.size())};
}
inline void assignTo(google::protobuf::RepeatedField<std::int32_t>* dst,
                     const std::vector<std::int32_t>& values) {
    dst->Assign(values.begin(), values.end());
}

} // namespace vl::board::proto
