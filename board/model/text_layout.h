#pragma once
// Text constants and the line layout shared by every renderer and the editor.
#include "board/model/object.h"
#include "board/model/palette.h"

#include <QString>
#include <QStringView>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace vl::board {

// Line height and first baseline as factors of the font size.
inline constexpr double TEXT_LINE = 1.25;
inline constexpr double TEXT_BASELINE = 0.829;
// Half of the extra line height, above the em box of each line.
inline constexpr double TEXT_HALF_LEADING = (TEXT_LINE - 1) / 2;
inline constexpr std::array<double, 5> TEXT_SIZES = {22, 30, 40, 56, 72};
inline constexpr double TEXT_SIZE_DEFAULT = 30;
inline constexpr int TEXT_WEIGHT_REGULAR = 400;
inline constexpr int TEXT_WEIGHT_BOLD = 800;
// Characters (UTF-16 code units) of a text box, and of the plain text of a box with formulas.
inline constexpr int TEXT_MAX = 2000;
inline constexpr int MATH_RUN_MAX_BYTES = 4096;
// Estimated character width as a factor of the run's font size.
inline constexpr double TEXT_CHAR_WIDTH = 0.6;
// Margin added on every side of an estimated text box.
inline constexpr double TEXT_BOX_MARGIN = 2;
inline constexpr auto TEXT_FAMILY = "Nunito";

// The nearest offered size (ties go to the smaller one); absent = 30.
double snapTextSize(std::optional<double> size);
// The older size-by-stroke table: thin 22, medium 30, thick 40.
double textSizeForStroke(StrokeSize size);
// "italic " when italic, then the weight, the size in px and the family: "italic 800 30px Nunito".
QString canvasFont(bool italic, bool bold, double size, const QString& family = QString::fromLatin1(TEXT_FAMILY));

// Characters of a text, counting a surrogate pair once.
int charCount(QStringView text);
bool textTooLong(const QString& text);
bool mathTooLong(const QString& latex);

// The runs of a box: its `runs` when valid, else one run of the whole text in the box style
// (colour default black, size default 30). Empty text has no runs.
std::vector<BRun> runsOf(const BProps& props);

// The size of a formula run as measured by the math engine, in board units.
struct FormulaMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

// The part of a run's text on one line: [from, from + length) in UTF-16 code units.
struct LinePiece {
    int run = 0;
    qsizetype from = 0;
    qsizetype length = 0;
    double width = 0;
};

struct TextLine {
    std::vector<LinePiece> pieces;
    double size = 0;
    // Relative to the anchor: the line's top, and its baseline below that top.
    double top = 0;
    double height = 0;
    double baseline = 0;
    double width = 0;
};

struct TextLayout {
    std::vector<BRun> runs;
    std::vector<TextLine> lines;
    double width = 0;
    double height = 0;
};

struct LineMetrics {
    double height = 0;
    double baseline = 0;
};

// A line of `size` holding formulas with the given largest ascent and descent (board units).
LineMetrics lineMetrics(double size, std::optional<double> formulaAscent = {}, std::optional<double> formulaDescent = {});
// A stand-alone formula with ascent and descent in thousandths of the size.
LineMetrics standaloneFormulaMetrics(double size, double ascentMilli, double descentMilli);

// Formula runs measured by the math engine, by run index; unmeasured formulas count as plain text.
using FormulaMeasures = std::map<int, FormulaMetrics>;

TextLayout layoutText(const BProps& props, const FormulaMeasures& measured = {});

// The unrotated box of a text object estimated from its characters, grown by 2 on every side.
Box estimatedTextBox(const BProps& props, const FormulaMeasures& measured = {});

} // namespace vl::board
