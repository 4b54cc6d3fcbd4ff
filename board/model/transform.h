#pragma once
// The integer affine transform of TransformObjects, computed identically on every device.
#include "board/model/object.h"

#include <cstdint>
#include <optional>

namespace vl::board {

inline constexpr std::int64_t PPM = 1'000'000;
inline constexpr std::int64_t TRANSFORM_COEF_MAX = 50'000'000;
inline constexpr std::int64_t TRANSFORM_MOVE_MAX = 1'000'000; // tenths
inline constexpr std::int64_t TRANSFORM_SCALE_MIN = 50'000;
inline constexpr std::int64_t TRANSFORM_SCALE_MAX = 50'000'000;
inline constexpr int TRANSFORM_IDS_MAX = 300;

// x' = r(a·x + c·y, 10^6) + e, y' = r(b·x + d·y, 10^6) + f in wire units; coefficients in parts
// per million, e and f in tenths, rotation in hundredths of a degree, scale in parts per million.
struct IntTransform {
    std::int64_t a = PPM;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::int64_t d = PPM;
    std::int64_t e = 0;
    std::int64_t f = 0;
    std::int64_t rotation = 0;
    std::int64_t scale = PPM;
    friend bool operator==(const IntTransform&, const IntTransform&) = default;
};

// r(n, k) = floor((n + k/2) / k) with floor division (k > 0).
std::int64_t roundDiv(std::int64_t n, std::int64_t k);
// Hundredths of a degree normalised into (−18000, 18000].
std::int64_t normaliseRotation(std::int64_t hundredths);

bool isValid(const IntTransform& t);

// A point in wire units through the matrix; results clamped to sint32.
void transformWirePoint(const IntTransform& t, std::int64_t& x, std::int64_t& y);
// A box (x, y, w, h in wire units): size scaled, doubled centre through the matrix.
void transformWireBox(const IntTransform& t, std::int64_t& x, std::int64_t& y, std::int64_t& w, std::int64_t& h);
// Font sizes: max(1, r(size·scale, 10^6)).
std::int64_t transformFontSize(const IntTransform& t, double size);

// The props of an object of `type` after the transform: points and box in wire arithmetic, the
// rotation of rotated types, the font size of a text box and of each run.
BProps transformProps(ObjectType type, const BProps& props, const IntTransform& t);

// The inverse, computed in real numbers from the 2 × 2 part; none when singular or outside limits.
std::optional<IntTransform> inverse(const IntTransform& t);

// A real matrix from a gesture: x' = a·x + c·y + e (board units), rotation in radians, scale as a
// factor. None outside the limits.
std::optional<IntTransform> fromReal(double a, double b, double c, double d, double e, double f,
    double rotationRadians, double scale);

// A pure move of (dx, dy) board units.
IntTransform pureMove(double dx, double dy);

// The move (dx, dy) limited so that `frameCentre` + move stays within the page frame.
Point clampMove(Point frameCentre, double dx, double dy);

} // namespace vl::board
