#pragma once
// Page view and stage frame units.
//  - PageView.zoom is per mille of the whole page (1000 = 100 %), ceiling 4000; 0 means "no view".
//    The visible area is (1600 x 1000 / zoom) x (900 x 1000 / zoom) board units.
//  - StageFrame values are ten-thousandths (0...10000) of the class board frame.
#include "board/proto/schema.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace vl::board::proto {

inline constexpr std::uint32_t kZoomUnity = 1000;
inline constexpr std::uint32_t kZoomMax = 4000;
inline constexpr std::uint32_t kStageUnits = 10000;

// zoom factor (1 = whole page) -> per mille, rounded and capped at the ceiling;
// nullopt when not finite or not positive (a zero zoom on the wire would mean "no view").
std::optional<std::uint32_t> zoomToWire(double zoom);
// Per mille -> zoom factor, capped at the ceiling; nullopt for 0 (no view).
std::optional<double> zoomFromWire(std::uint32_t perMille);
// Visible area in board units at a wire zoom (capped at the ceiling); an empty size for 0.
QSizeF visibleArea(std::uint32_t perMille);

// A view in board units (top-left corner and zoom factor).
struct BoardView {
    double x = 0;
    double y = 0;
    double zoom = 1;
};
// nullopt when a value cannot be represented on the wire.
std::optional<pb::PageView> pageViewToWire(const BoardView& view);
// nullopt for a view with zoom 0 (no view: fit the page).
std::optional<BoardView> pageViewFromWire(const pb::PageView& view);

// Fraction of the board frame (0...1) -> ten-thousandths, clamped; nullopt when not finite.
std::optional<std::uint32_t> stageToWire(double fraction);
// Ten-thousandths -> fraction, clamped to 0...1.
double stageFromWire(std::uint32_t units);

// A stage frame in fractions of the board frame; x + w and y + h are kept within 1.
QRectF stageFrameRect(const pb::StageFrame& frame);
std::optional<pb::StageFrame> stageFrameToWire(const QRectF& fractions, bool maximized);

} // namespace vl::board::proto
