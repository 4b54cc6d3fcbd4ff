#include "board/proto/wire_units.h"

#include <cmath>
#include <limits>

namespace vl::board::proto {

double jsRound(double v) {
    if (!std::isfinite(v)) return v;
    // v - floor(v) is exact for doubles, so the comparison with 0.5 is exact too;
    // floor(v + 0.5) would round 0.49999999999999994 up.
    const double f = std::floor(v);
    return (v - f >= 0.5) ? f + 1.0 : f;
}

std::optional<std::int32_t> roundToInt32(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = jsRound(v);
    if (r < double(std::numeric_limits<std::int32_t>::min()) ||
        r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

std::optional<std::int32_t> toWire(double boardUnits) {
    return roundToInt32(boardUnits * kWireScale);
}

double fromWire(std::int32_t wire) {
    return double(wire) / kWireScale;
}

} // namespace vl::board::proto
