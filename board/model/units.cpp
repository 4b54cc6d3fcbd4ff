#include "board/model/units.h"

#include <cmath>
#include <limits>

namespace vl::board {

namespace {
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

// v − floor(v) is exact, so the comparison with 0.5 is too (floor(v + 0.5) would round
// 0.49999999999999994 up).
double halfUp(double v)
{
    const double f = std::floor(v);
    return v - f >= 0.5 ? f + 1 : f;
}
} // namespace

std::int64_t roundHalfUp(double v)
{
    return saturate(halfUp(v));
}

std::int64_t roundHalfAway(double v)
{
    return saturate(v < 0 ? -halfUp(-v) : halfUp(v));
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
