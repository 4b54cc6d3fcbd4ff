/*
 * Converts rotation angles between degrees and wire hundredths of a degree, folding every value
 * into (-18000, 18000] through normalizeRotation in both directions.
 */
#include "board/proto/rotation.h"

#include "board/proto/wire_units.h"

#include <cmath>

namespace vl::board::proto {

std::int32_t normalizeRotation(std::int64_t hundredths) {
    // C++ % keeps the sign of the dividend, so 54000 gives 18000 and -54000 gives -18000.
    std::int64_t r = hundredths % kRotationFullTurn;  // (-36000, 36000)
    if (r > kRotationHalfTurn) r -= kRotationFullTurn;
    // -18000 lies outside the half-open range, so it and anything below move to the positive side:
    // -18000 becomes 18000 and -27000 becomes 9000.
    if (r <= -kRotationHalfTurn) r += kRotationFullTurn;
    return std::int32_t(r);
}

std::optional<std::int32_t> rotationToWire(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // fmod is exact, so huge angles keep their fractional part before scaling.
    const double folded = std::fmod(degrees, 360.0);
    // folded lies within (-360, 360), so the scaled value is far inside int64 before the cast.
    return normalizeRotation(std::int64_t(jsRound(folded * 100.0)));
}

double rotationFromWire(std::int32_t hundredths) {
    return normalizeRotation(hundredths) / 100.0;
}

} // namespace vl::board::proto
