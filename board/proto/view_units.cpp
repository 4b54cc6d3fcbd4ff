/*
 * Converts page views and stage frames between in-memory doubles and the integer fields of
 * pb::PageView and pb::StageFrame. Zoom goes through per mille with a 4000 ceiling and a reserved
 * 0 meaning no view. Coordinates go through toWire/fromWire. Stage values are ten-thousandths of
 * the board frame. The to-wire functions give nullopt if any input is non-finite; the from-wire
 * functions clamp whatever arrives.
 */
#include "board/proto/view_units.h"

#include "board/proto/wire_units.h"

#include <algorithm>
#include <cmath>

namespace vl::board::proto {

std::optional<std::uint32_t> zoomToWire(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return std::nullopt;
    // Capping before scaling keeps large zooms inside the uint32 cast: 100 becomes min(100, 4) *
    // 1000 = 4000. jsRound turns 2.0625 into 2062.5, then 2063.
    const double perMille = jsRound(std::min(zoom, double(kZoomMax) / kZoomUnity) * kZoomUnity);
    // A tiny positive zoom such as 0.0001 rounds to 0, which would mean no view, so it is raised
    // to 1.
    return std::max<std::uint32_t>(1, std::uint32_t(perMille));
}

std::optional<double> zoomFromWire(std::uint32_t perMille) {
    if (perMille == 0) return std::nullopt;
    // Per mille above the ceiling, e.g. 9000, reads as 4.0.
    return double(std::min(perMille, kZoomMax)) / kZoomUnity;
}

QSizeF visibleArea(std::uint32_t perMille) {
    const auto zoom = zoomFromWire(perMille);
    if (!zoom) return {};
    // At per mille 2000 the zoom is 2, so the area is 1600/2 x 900/2 = 800 x 450.
    return {kBoardW / *zoom, kBoardH / *zoom};
}

std::optional<pb::PageView> pageViewToWire(const BoardView& view) {
    const auto x = toWire(view.x);
    const auto y = toWire(view.y);
    const auto zoom = zoomToWire(view.zoom);
    // All three fields are converted before the message is built, so one failure leaves no partial
    // PageView.
    if (!x || !y || !zoom) return std::nullopt;
    pb::PageView out;
    out.set_x(*x);
    out.set_y(*y);
    out.set_zoom(*zoom);
    return out;
}

std::optional<BoardView> pageViewFromWire(const pb::PageView& view) {
    const auto zoom = zoomFromWire(view.zoom());
    if (!zoom) return std::nullopt;
    // Every int32 coordinate divides to a finite double, so only zoom can reject the view.
    return BoardView{fromWire(view.x()), fromWire(view.y()), *zoom};
}

std::optional<std::uint32_t> stageToWire(double fraction) {
    if (!std::isfinite(fraction)) return std::nullopt;
    // Clamping before scaling keeps the result within 0...10000. For example, 0.12345 rounds to
    // 1235.
    return std::uint32_t(jsRound(std::clamp(fraction, 0.0, 1.0) * kStageUnits));
}

double stageFromWire(std::uint32_t units) {
    return double(std::min(units, kStageUnits)) / kStageUnits;
}

QRectF stageFrameRect(const pb::StageFrame& frame) {
    const std::uint32_t x = std::min(frame.x(), kStageUnits);
    const std::uint32_t y = std::min(frame.y(), kStageUnits);
    // Clamping x first, then w to the room left, keeps x + w within 10000: x 9000 with w 5000
    // gives w 1000.
    const std::uint32_t w = std::min(frame.w(), kStageUnits - x);
    const std::uint32_t h = std::min(frame.h(), kStageUnits - y);
    return {stageFromWire(x), stageFromWire(y), stageFromWire(w), stageFromWire(h)};
}

std::optional<pb::StageFrame> stageFrameToWire(const QRectF& fractions, bool maximized) {
    const auto x = stageToWire(fractions.x());
    const auto y = stageToWire(fractions.y());
    const auto w = stageToWire(fractions.width());
    const auto h = stageToWire(fractions.height());
    if (!x || !y || !w || !h) return std::nullopt;
    pb::StageFrame out;
    out.set_x(*x);
    out.set_y(*y);
    // Width and height are trimmed the same way: w 9000 at x 2500 becomes 7500.
    out.set_w(std::min(*w, kStageUnits - *x));
    out.set_h(std::min(*h, kStageUnits - *y));
    out.set_maximized(maximized);
    return out;
}

} // namespace vl::board::proto
