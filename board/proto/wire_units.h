#pragma once
// Board coordinates <-> wire units. A page is 1600 x 900 board units; on the wire every
// coordinate is a sint32 in tenths of a board unit, rounded the way JavaScript's
// Math.round does (halves towards +infinity), so every device produces the same integers.
#include <cstdint>
#include <optional>

namespace vl::board::proto {

inline constexpr int kBoardW = 1600;
inline constexpr int kBoardH = 900;
inline constexpr int kWireScale = 10;
inline constexpr std::int32_t kPageWireW = kBoardW * kWireScale;  // 16000
inline constexpr std::int32_t kPageWireH = kBoardH * kWireScale;  // 9000

// JavaScript Math.round: the nearest integer, halves towards +infinity (-2.5 -> -2).
// Exact for every finite double; NaN and infinities are returned unchanged.
double jsRound(double v);

// jsRound(v) as a 32-bit integer; nullopt when v is not finite or the result does not fit.
std::optional<std::int32_t> roundToInt32(double v);

// wire = round(board x 10). Non-finite or out-of-range values never reach the wire: nullopt.
std::optional<std::int32_t> toWire(double boardUnits);

// Board units of a wire value (exact division by ten).
double fromWire(std::int32_t wire);

} // namespace vl::board::proto
