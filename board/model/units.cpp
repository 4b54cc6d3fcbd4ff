/*
 * Converts between board units and integer wire units. Doubles are rounded by one of two half
 * rules, saturated to 64 bits and then clamped to sint32, while decoding divides by WIRE_SCALE.
 */
#include "board/model/units.h"

#include <cmath>
#include <limits>

namespace vl::board {

namespace {
// Converting a double outside the int64 range is undefined, so magnitudes at or above this edge
// saturate before the cast; the edge sits just under 2^63.
constexpr double kInt64Edge = 9.2e18;

std::int64_t saturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= kInt64Edge)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kInt64Edge)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}
} // namespace

std::int64_t roundHalfUp(double v)
{
    return saturate(proto::jsRound(v));
}

std::int64_t roundHalfAway(double v)
{
    return saturate(v < 0 ? -proto::jsRound(-v) : proto::jsRound(v));
}

std::int32_t clampToInt32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t toWire(double boardUnits)
{
    return clampToInt32(roundHalfUp(boardUnits * WIRE_SCALE));
}

double fromWire(std::int64_t wire)
{
    return static_cast<double>(wire) / WIRE_SCALE;
}

} // namespace vl::board
