/*
 * Applies integer affine transforms to board objects so every device computes the same numbers.
 * Points and boxes are converted to integer wire units, passed through the matrix with floor-based
 * roundDiv, clamped to the 32-bit range and converted back. Doubles appear only in inverse and
 * fromReal, which round each value to an integer and reject results outside the limits checked by
 * withinLimits. transformProps handles a whole object, adding rotation and font sizes to the
 * geometry.
 */
#include "board/model/transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl::board {

namespace {
// Below this |det| of the 2 × 2 part, inverse treats the matrix as singular.
constexpr double kSingular = 1e-12;

// All bounds are inclusive; rotation is not bounded here.
bool withinLimits(const IntTransform& t)
{
    const auto coefOk = [](std::int64_t v) { return v >= -TRANSFORM_COEF_MAX && v <= TRANSFORM_COEF_MAX; };
    const auto moveOk = [](std::int64_t v) { return v >= -TRANSFORM_MOVE_MAX && v <= TRANSFORM_MOVE_MAX; };
    return coefOk(t.a) && coefOk(t.b) && coefOk(t.c) && coefOk(t.d) && moveOk(t.e) && moveOk(t.f)
        && t.scale >= TRANSFORM_SCALE_MIN && t.scale <= TRANSFORM_SCALE_MAX;
}

// Reals beyond the 64-bit range are refused before rounding.
std::optional<std::int64_t> roundReal(double v)
{
    // 9e18 is just under the int64 maximum, so the rounded value fits; NaN and infinities are
    // refused too.
    if (!std::isfinite(v) || std::abs(v) > 9e18)
        return std::nullopt;
    return roundHalfAway(v);
}
} // namespace

// C++ division truncates towards zero, so after adding half of k the quotient is lowered by one
// when there is a remainder and the signs differ, giving a true floor. For n = −4,600,000, k =
// 10^6: num = −4,100,000, q = −4 with a remainder, so the result is −5.
std::int64_t roundDiv(std::int64_t n, std::int64_t k)
{
    const std::int64_t num = n + k / 2;
    std::int64_t q = num / k;
    if ((num % k != 0) && ((num < 0) != (k < 0)))
        --q;
    return q;
}

// % keeps the dividend's sign, leaving r in (−36000, 36000) before folding: −27000 becomes 9000,
// −18000 becomes 18000, 72005 becomes 5.
std::int64_t normaliseRotation(std::int64_t hundredths)
{
    std::int64_t r = hundredths % 36000;
    if (r <= -18000)
        r += 36000;
    else if (r > 18000)
        r -= 36000;
    return r;
}

bool isValid(const IntTransform& t)
{
    return withinLimits(t);
}

void transformWirePoint(const IntTransform& t, std::int64_t& x, std::int64_t& y)
{
    const std::int64_t nx = roundDiv(t.a * x + t.c * y, PPM) + t.e;
    const std::int64_t ny = roundDiv(t.b * x + t.d * y, PPM) + t.f;
    x = clampToInt32(nx);
    y = clampToInt32(ny);
}

void transformWireBox(const IntTransform& t, std::int64_t& x, std::int64_t& y, std::int64_t& w, std::int64_t& h)
{
    // Width and height follow the scale factor only, not the matrix, so a turned box keeps its
    // proportions and the turn goes into the rotation field.
    const std::int64_t nw = clampToInt32(roundDiv(w * t.scale, PPM));
    const std::int64_t nh = clampToInt32(roundDiv(h * t.scale, PPM));
    // Doubling keeps the centre an integer for odd sizes: x = 10, w = 3 at 1.5 gives cx2 = 23,
    // then 35, nw = 5 and x = (35 − 5) / 2 = 15.
    const std::int64_t cx2 = 2 * x + w;
    const std::int64_t cy2 = 2 * y + h;
    const std::int64_t ncx2 = roundDiv(t.a * cx2 + t.c * cy2, PPM) + 2 * t.e;
    const std::int64_t ncy2 = roundDiv(t.b * cx2 + t.d * cy2, PPM) + 2 * t.f;
    x = clampToInt32(roundDiv(ncx2 - nw, 2));
    y = clampToInt32(roundDiv(ncy2 - nh, 2));
    w = nw;
    h = nh;
}

std::int64_t transformFontSize(const IntTransform& t, double size)
{
    // Size 22 at scale 1,500,000 gives 33; at 50,000 a size of 1 rounds to 0 and is raised to 1.
    const std::int64_t wire = clampToInt32(roundHalfUp(size));
    return std::max<std::int64_t>(1, clampToInt32(roundDiv(wire * t.scale, PPM)));
}

BProps transformProps(ObjectType type, const BProps& props, const IntTransform& t)
{
    BProps out = props;
    // Points are x, y pairs; an unpaired trailing value is left unchanged.
    for (std::size_t i = 0; i + 1 < out.points.size(); i += 2) {
        std::int64_t x = toWire(out.points[i]);
        std::int64_t y = toWire(out.points[i + 1]);
        transformWirePoint(t, x, y);
        out.points[i] = fromWire(x);
        out.points[i + 1] = fromWire(y);
    }
    if (out.box) {
        std::int64_t x = toWire(out.box->x);
        std::int64_t y = toWire(out.box->y);
        std::int64_t w = toWire(out.box->w);
        std::int64_t h = toWire(out.box->h);
        transformWireBox(t, x, y, w, h);
        out.box = Box{fromWire(x), fromWire(y), fromWire(w), fromWire(h)};
    }
    // Rotation is written when the transform turns or the object already has one, so an unturned
    // object under a non-turning transform keeps it unset.
    if (isRotatedType(type) && (t.rotation != 0 || out.rotation))
        out.rotation = static_cast<int>(normaliseRotation(out.rotation.value_or(0) + t.rotation));
    if (type == ObjectType::Text) {
        if (out.fontSize)
            out.fontSize = static_cast<double>(transformFontSize(t, *out.fontSize));
        if (out.runs) {
            for (BRun& run : *out.runs)
                run.fontSize = static_cast<double>(transformFontSize(t, run.fontSize));
        }
    }
    return out;
}

std::optional<IntTransform> inverse(const IntTransform& t)
{
    const double a = double(t.a) / PPM, b = double(t.b) / PPM, c = double(t.c) / PPM, d = double(t.d) / PPM;
    const double det = a * d - b * c;
    // The scale check guards the division by t.scale below, since t need not be valid.
    if (std::abs(det) < kSingular || t.scale == 0)
        return std::nullopt;
    // The inverse 2 × 2 part is the adjugate divided by det, and the move is that part applied to
    // −(e, f). For a = d = 2,000,000, e = 100, f = −50 this gives 500,000, then (−50, 25), and
    // scale 10^12 / 2,000,000 = 500,000.
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    const double ie = -(ia * double(t.e) + ic * double(t.f));
    const double iff = -(ib * double(t.e) + id * double(t.f));
    const auto ra = roundReal(ia * PPM), rb = roundReal(ib * PPM), rc = roundReal(ic * PPM),
               rd = roundReal(id * PPM), re = roundReal(ie), rf = roundReal(iff),
               rs = roundReal(1e12 / double(t.scale));
    if (!ra || !rb || !rc || !rd || !re || !rf || !rs)
        return std::nullopt;
    IntTransform inv{*ra, *rb, *rc, *rd, *re, *rf, normaliseRotation(-t.rotation), *rs};
    if (!withinLimits(inv))
        return std::nullopt;
    return inv;
}

std::optional<IntTransform> fromReal(double a, double b, double c, double d, double e, double f,
    double rotationRadians, double scale)
{
    // Coefficients and scale become parts per million, the move becomes wire units through
    // WIRE_SCALE, and radians become hundredths of a degree: π/2 gives 9000.
    const auto ra = roundReal(a * PPM), rb = roundReal(b * PPM), rc = roundReal(c * PPM),
               rd = roundReal(d * PPM), re = roundReal(e * WIRE_SCALE), rf = roundReal(f * WIRE_SCALE),
               rr = roundReal(rotationRadians * 18000.0 / std::numbers::pi), rs = roundReal(scale * PPM);
    if (!ra || !rb || !rc || !rd || !re || !rf || !rr || !rs)
        return std::nullopt;
    IntTransform t{*ra, *rb, *rc, *rd, *re, *rf, *rr, *rs};
    if (!withinLimits(t))
        return std::nullopt;
    return t;
}

IntTransform pureMove(double dx, double dy)
{
    // Rounds half away from zero, unlike roundDiv: dx = −2.25 gives −23 in the test.
    return IntTransform{PPM, 0, 0, PPM, roundHalfAway(WIRE_SCALE * dx), roundHalfAway(WIRE_SCALE * dy), 0, PPM};
}

Point clampMove(Point frameCentre, double dx, double dy)
{
    // The centre's target is clamped to the page and the returned move is the part that remains
    // allowed.
    const double x = std::clamp(frameCentre.x + dx, 0.0, BOARD_W);
    const double y = std::clamp(frameCentre.y + dy, 0.0, BOARD_H);
    return {x - frameCentre.x, y - frameCentre.y};
}

} // namespace vl::board
