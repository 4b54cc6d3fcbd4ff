#pragma once
// The board frame, wire units and the rounding rules shared by every device.
#include "board/proto/wire_units.h"

#include <cstdint>
#include <vector>

namespace vl::board {

// The frame and the wire scale are the protocol's.
inline constexpr double BOARD_W = proto::kBoardW;
inline constexpr double BOARD_H = proto::kBoardH;
// Wire coordinates are tenths of a board unit.
inline constexpr int WIRE_SCALE = proto::kWireScale;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Rounds halves upwards (towards +infinity), as proto::jsRound does, saturating to 64 bits
// (NaN gives 0): 2.5 → 3, −2.5 → −2.
std::int64_t roundHalfUp(double v);
// Rounds halves away from zero: 2.5 → 3, −2.5 → −3.
std::int64_t roundHalfAway(double v);
// Limits a 64-bit value to the sint32 range of the wire.
std::int32_t clampToInt32(std::int64_t v);

// Board units → wire units (round(v × 10), halves upwards, clamped to sint32).
std::int32_t toWire(double boardUnits);
// Wire units → board units.
double fromWire(std::int64_t wire);

} // namespace vl::board
