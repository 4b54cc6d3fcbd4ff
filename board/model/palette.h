#pragma once
// Ink tokens, stroke sizes and the ink a board opens with.
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::board {

// The eight inks in menu order.
const QStringList& inkColors();
// The highlighter's picker: yellow first, then the eight inks.
const QStringList& highlighterColors();
// True for the eight inks, and for yellow when `highlight` is set.
bool isInkColor(const QString& name, bool highlight = false);

inline constexpr double SIZE_THIN = 2;
inline constexpr double SIZE_MEDIUM = 4;
inline constexpr double SIZE_THICK = 8;
inline constexpr double HIGHLIGHT_WIDTH = 18;
inline constexpr double HIGHLIGHT_OPACITY = 0.35;

enum class StrokeSize { Thin, Medium, Thick };

double strokeWidth(StrokeSize size);
// ≤ 2 → thin, ≥ 8 → thick, otherwise (and when absent) medium.
StrokeSize sizeOfWidth(std::optional<double> width);

struct OpeningInk {
    QString color;
    StrokeSize size = StrokeSize::Thin;
    // Set when the highlighter has its own colour; absent = it follows the pen colour.
    std::optional<QString> highlighter;
};

// Black and thin everywhere, except material tabs: red, medium and a yellow highlighter.
OpeningInk openingInk(bool materialTab);

} // namespace vl::board
