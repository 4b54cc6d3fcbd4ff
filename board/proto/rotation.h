#pragma once
// Rotation on the wire: hundredths of a degree in (-18000, 18000].
#include <cstdint>
#include <optional>

namespace vl::board::proto {

inline constexpr std::int32_t kRotationHalfTurn = 18000;
inline constexpr std::int32_t kRotationFullTurn = 36000;

// Any angle in hundredths of a degree folded into (-18000, 18000] (-18000 becomes 18000).
std::int32_t normalizeRotation(std::int64_t hundredths);

// Degrees -> wire hundredths, rounded (halves up) and folded into the range; nullopt if not finite.
std::optional<std::int32_t> rotationToWire(double degrees);

// Wire hundredths -> degrees in (-180, 180]; out-of-range values from a peer are folded first.
double rotationFromWire(std::int32_t hundredths);

} // namespace vl::board::proto
