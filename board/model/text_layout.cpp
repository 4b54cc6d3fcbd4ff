/*
 * Computes text sizes, font strings, character counts and an estimated line layout for text boxes.
 * layoutText takes the box's runs from runsOf, splits them into lines at newlines, sizes each line
 * through lineMetrics and stacks the lines from the anchor; estimatedTextBox turns that layout
 * into a box. Widths are estimates from character counts, except that measured formulas supply
 * their own width, ascent and descent.
 */
#include "board/model/text_layout.h"

#include <algorithm>
#include <cmath>

namespace vl::board {

double snapTextSize(std::optional<double> size)
{
    // A missing or NaN size falls back to 30 instead of snapping.
    if (!size || std::isnan(*size))
        return TEXT_SIZE_DEFAULT;
    double best = TEXT_SIZES.front();
    for (double candidate : TEXT_SIZES) {
        // Strict < keeps the earlier, smaller size on a tie, since TEXT_SIZES ascends: 26 is 4
        // from both 22 and 30 and gives 22.
        if (std::abs(candidate - *size) < std::abs(best - *size))
            best = candidate;
    }
    return best;
}

double textSizeForStroke(StrokeSize size)
{
    switch (size) {
    case StrokeSize::Thin:
        return 22;
    case StrokeSize::Medium:
        return 30;
    case StrokeSize::Thick:
        return 40;
    }
    // Reached only for a value outside the three enumerators.
    return TEXT_SIZE_DEFAULT;
}

QString canvasFont(bool italic, bool bold, double size, const QString& family)
{
    QString font = italic ? QStringLiteral("italic ") : QString();
    font += QString::number(bold ? TEXT_WEIGHT_BOLD : TEXT_WEIGHT_REGULAR);
    // QString::number drops trailing zeros, so 30 prints as 30 and 22.5 as 22.5.
    font += QLatin1Char(' ') + QString::number(size) + QStringLiteral("px ") + family;
    return font;
}

int charCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a high surrogate followed by a low one is merged; a lone surrogate of either kind
        // counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool textTooLong(const QString& text)
{
    // Counts UTF-16 code units rather than charCount, so a surrogate pair uses two of the 2000.
    return text.size() > TEXT_MAX;
}

bool mathTooLong(const QString& latex)
{
    // Counts UTF-8 bytes, so 2049 copies of a two-byte character such as é exceed 4096.
    return latex.toUtf8().size() > MATH_RUN_MAX_BYTES;
}

std::vector<BRun> runsOf(const BProps& props)
{
    const QString text = props.text.value_or(QString());
    if (text.isEmpty())
        return {};
    // Stored runs are kept only when both checks pass; otherwise they are dropped and replaced by
    // one run of the whole text in the box style.
    if (props.runs && runsKeepable(*props.runs) && runsMatchText(*props.runs, text))
        return *props.runs;
    BRun run;
    run.text = text;
    run.color = props.color.value_or(QStringLiteral("black"));
    run.fontSize = props.fontSize.value_or(TEXT_SIZE_DEFAULT);
    run.bold = props.bold.value_or(false);
    run.italic = props.italic.value_or(false);
    return {run};
}

LineMetrics lineMetrics(double size, std::optional<double> formulaAscent, std::optional<double> formulaDescent)
{
    // For size 30 the baseline is (0.829 + 0.125) × 30 = 28.62 and the height 37.5, so the plain
    // descent is 8.88.
    const double plainBaseline = (TEXT_BASELINE + TEXT_HALF_LEADING) * size;
    const double plainHeight = TEXT_LINE * size;
    if (!formulaAscent && !formulaDescent)
        return {plainHeight, plainBaseline};
    double ascent = plainBaseline;
    double descent = plainHeight - plainBaseline;
    // A formula raises the line only past what plain text already reserves, each side padded by
    // the half leading; at size 30 an ascent of 40 gives 43.75 and a descent of 12 gives 15.75.
    if (formulaAscent)
        ascent = std::max(ascent, *formulaAscent + TEXT_HALF_LEADING * size);
    if (formulaDescent)
        descent = std::max(descent, *formulaDescent + TEXT_HALF_LEADING * size);
    // The height never drops below the plain line height; the baseline is the grown ascent.
    return {std::max(plainHeight, ascent + descent), ascent};
}

LineMetrics standaloneFormulaMetrics(double size, double ascentMilli, double descentMilli)
{
    // Converts thousandths to board units: size 40 with 1000 and 500 gives ascent 40 and descent
    // 20, each then padded by 5.
    return lineMetrics(size, ascentMilli / 1000 * size, descentMilli / 1000 * size);
}

namespace {
// Per-line accumulator filled while the runs are scanned; ascent and descent stay empty on lines
// without a measured formula, which keeps lineMetrics on the plain metrics.
struct LineBuild {
    TextLine line;
    double maxSize = 0;
    std::optional<double> ascent;
    std::optional<double> descent;
};

void present(LineBuild& build, const BRun& run)
{
    // Only the largest font size is kept; a run counts on a line when it puts text or a break
    // there.
    build.maxSize = std::max(build.maxSize, run.fontSize);
}
} // namespace

TextLayout layoutText(const BProps& props, const FormulaMeasures& measured)
{
    TextLayout layout;
    layout.runs = runsOf(props);
    // The box's own size is a floor for every line's size.
    const double boxSize = props.fontSize.value_or(TEXT_SIZE_DEFAULT);

    // Starts with one line, so empty text still lays out one line of the box size.
    std::vector<LineBuild> lines(1);
    for (int r = 0; r < static_cast<int>(layout.runs.size()); ++r) {
        const BRun& run = layout.runs[r];
        // Only formula runs with a measurement are atomic; an unmeasured formula falls through and
        // is laid out as its plain text.
        const auto measure = run.isFormula() ? measured.find(r) : measured.end();
        if (measure != measured.end()) {
            // A measured formula is atomic and sits on the current line.
            LineBuild& line = lines.back();
            present(line, run);
            // The whole run becomes one piece on the current line, without splitting at any
            // newline in its text.
            line.line.pieces.push_back({r, 0, run.text.size(), measure->second.width});
            line.line.width += measure->second.width;
            line.ascent = std::max(line.ascent.value_or(0), measure->second.ascent);
            line.descent = std::max(line.descent.value_or(0), measure->second.descent);
            continue;
        }
        qsizetype from = 0;
        while (true) {
            const qsizetype nl = run.text.indexOf(QLatin1Char('\n'), from);
            const qsizetype end = nl < 0 ? run.text.size() : nl;
            LineBuild& line = lines.back();
            // A segment counts toward the line if it has text or ends in a newline; the empty tail
            // after a run's last newline does not, so the next line takes its size from later runs
            // or from the box size.
            if (end > from || nl >= 0) {
                present(line, run);
                if (end > from) {
                    // Estimated as characters × 0.6 × the run's size, e.g. two characters at 40
                    // are 48 wide.
                    const double width = charCount(QStringView(run.text).sliced(from, end - from))
                        * TEXT_CHAR_WIDTH * run.fontSize;
                    line.line.pieces.push_back({r, from, end - from, width});
                    line.line.width += width;
                }
            }
            if (nl < 0)
                break;
            // Each newline opens a new line, which later runs continue.
            lines.emplace_back();
            from = nl + 1;
        }
    }

    // The first line starts half a leading of the box size above the anchor, e.g. -3.75 at size
    // 30.
    double top = -TEXT_HALF_LEADING * boxSize;
    for (LineBuild& build : lines) {
        TextLine& line = build.line;
        // Lines stack with no gap: each top is the previous top plus that line's height, and the
        // layout height is the sum of the heights.
        line.size = std::max(build.maxSize, boxSize);
        const LineMetrics metrics = lineMetrics(line.size, build.ascent, build.descent);
        line.top = top;
        line.height = metrics.height;
        line.baseline = metrics.baseline;
        top += line.height;
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

Box estimatedTextBox(const BProps& props, const FormulaMeasures& measured)
{
    const TextLayout layout = layoutText(props, measured);
    // The anchor is the first point pair; with fewer than two coordinates it is the origin.
    const double ax = props.points.size() >= 2 ? props.points[0] : 0;
    const double ay = props.points.size() >= 2 ? props.points[1] : 0;
    const double top = layout.lines.empty() ? 0 : layout.lines.front().top;
    // The box starts at the first line's top and adds the margin of 2 on every side, e.g. 72 + 4
    // wide for four characters at size 30.
    return Box{ax - TEXT_BOX_MARGIN, ay + top - TEXT_BOX_MARGIN, layout.width + 2 * TEXT_BOX_MARGIN,
        layout.height + 2 * TEXT_BOX_MARGIN};
}

} // namespace vl::board
