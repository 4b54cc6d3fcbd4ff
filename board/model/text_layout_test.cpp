/*
 * Checks the text model against hand-computed numbers: snapping and font strings, character and
 * length limits, how runs are chosen, and line stacking for plain text, bare line breaks and
 * measured formulas, ending with the estimated box.
 */
#include "board/model/text_layout.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

// Builds a black, non-bold, non-italic run; the last argument fills the run's sixth field, where
// the formula test puts LaTeX source.
BRun sizedRun(const QString& text, double size = 30, const char* math = "")
{
    return BRun{text, QStringLiteral("black"), size, false, false, QString::fromUtf8(math)};
}

TEST(TextLayout, SizesAndFontString)
{
    // Ties go to the smaller size: 48 is 8 from both 40 and 56, and 64 is 8 from both 56 and 72;
    // out-of-range values snap to the ends.
    const std::pair<std::optional<double>, double> snaps[] = {
        {std::nullopt, 30}, {22, 22}, {26, 22}, {27, 30}, {45, 40}, {48, 40}, {50, 56}, {64, 56}, {65, 72}, {500, 72}, {1, 22}};
    for (const auto& [in, out] : snaps)
        EXPECT_EQ(snapTextSize(in), out) << in.value_or(-1);
    EXPECT_EQ(textSizeForStroke(StrokeSize::Thin), 22);
    EXPECT_EQ(textSizeForStroke(StrokeSize::Medium), 30);
    EXPECT_EQ(textSizeForStroke(StrokeSize::Thick), 40);
    EXPECT_EQ(canvasFont(true, true, 30), QStringLiteral("italic 800 30px Nunito"));
    EXPECT_EQ(canvasFont(false, false, 22.5), QStringLiteral("400 22.5px Nunito"));
}

TEST(TextLayout, CharactersCountSurrogatePairsOnce)
{
    EXPECT_EQ(charCount(u"abc"), 3);
    // The emoji is two code units but one character.
    EXPECT_EQ(charCount(QStringView(u"a\U0001F600b")), 3);
    EXPECT_EQ(charCount(QStringView(u"\xD83D")), 1) << "a lone surrogate is one character";
    EXPECT_FALSE(textTooLong(QString(TEXT_MAX, QLatin1Char('a'))));
    EXPECT_TRUE(textTooLong(QString(TEXT_MAX + 1, QLatin1Char('a'))));
    EXPECT_FALSE(mathTooLong(QString(MATH_RUN_MAX_BYTES, QLatin1Char('x'))));
    // 2049 copies of é are 4098 UTF-8 bytes, over 4096.
    EXPECT_TRUE(mathTooLong(QString(MATH_RUN_MAX_BYTES / 2 + 1, QChar(0x00E9)))) << "counted in UTF-8 bytes";
}

TEST(TextLayout, RunsOfABox)
{
    BProps single;
    single.text = QStringLiteral("hi");
    const auto runs = runsOf(single);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, QStringLiteral("black"));
    EXPECT_EQ(runs[0].fontSize, 30);

    BProps stale = single;
    // These runs concatenate to ab, not hi.
    stale.runs = std::vector<BRun>{sizedRun(QStringLiteral("a")), sizedRun(QStringLiteral("b"), 40)};
    EXPECT_EQ(runsOf(stale).size(), 1u) << "runs that do not concatenate to the text are ignored";

    BProps multi = stale;
    multi.text = QStringLiteral("ab");
    EXPECT_EQ(runsOf(multi), *multi.runs);

    BProps empty;
    empty.text = QString();
    EXPECT_TRUE(runsOf(empty).empty());
}

TEST(TextLayout, PlainLines)
{
    BProps p;
    p.fontSize = 30;
    p.runs = std::vector<BRun>{sizedRun(QStringLiteral("ab\n"), 40), sizedRun(QStringLiteral("c\n\nd"), 22)};
    p.text = QStringLiteral("ab\nc\n\nd");
    const TextLayout layout = layoutText(p);
    ASSERT_EQ(layout.lines.size(), 4u);
    // Line 1 holds the 40 run; line 2 and 3 only the 22 run (never below the box size 30).
    EXPECT_EQ(layout.lines[0].size, 40);
    EXPECT_EQ(layout.lines[1].size, 30);
    EXPECT_EQ(layout.lines[2].size, 30);
    EXPECT_EQ(layout.lines[3].size, 30);
    EXPECT_DOUBLE_EQ(layout.lines[0].top, -0.125 * 30);
    // The height is 1.25 × 40 = 50, so the next top is -3.75 + 50.
    EXPECT_DOUBLE_EQ(layout.lines[0].height, 50);
    EXPECT_DOUBLE_EQ(layout.lines[0].baseline, (0.829 + 0.125) * 40);
    EXPECT_DOUBLE_EQ(layout.lines[1].top, -3.75 + 50);
    // One 50-high line plus three 37.5-high lines at the box size 30.
    EXPECT_DOUBLE_EQ(layout.height, 50 + 3 * 37.5);
    // Only ab sets the width: 2 × 0.6 × 40 = 48, wider than c at size 22.
    EXPECT_DOUBLE_EQ(layout.lines[0].width, 2 * 0.6 * 40);
    EXPECT_DOUBLE_EQ(layout.width, 2 * 0.6 * 40);
    EXPECT_TRUE(layout.lines[2].pieces.empty());
}

TEST(TextLayout, LineOnlyHoldingABreakCountsItsRun)
{
    BProps p;
    p.fontSize = 22;
    p.runs = std::vector<BRun>{sizedRun(QStringLiteral("a"), 22), sizedRun(QStringLiteral("\n"), 72)};
    p.text = QStringLiteral("a\n");
    const TextLayout layout = layoutText(p);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].size, 72);
    EXPECT_EQ(layout.lines[1].size, 22);
}

TEST(TextLayout, MeasuredFormulaGrowsTheLine)
{
    BProps p;
    p.fontSize = 30;
    p.runs = std::vector<BRun>{sizedRun(QStringLiteral("x = ")), sizedRun(QStringLiteral("√(a+b)"), 30, "\\sqrt{a+b}")};
    p.text = QStringLiteral("x = √(a+b)");
    // Run 1 is measured at width 80, ascent 40 and descent 12; run 0 is plain.
    const TextLayout layout = layoutText(p, {{1, FormulaMetrics{80, 40, 12}}});
    ASSERT_EQ(layout.lines.size(), 1u);
    const double plainBaseline = (0.829 + 0.125) * 30;
    // The ascent is max(28.62, 43.75) = 43.75 and the descent max(8.88, 15.75) = 15.75, so the
    // line is 59.5 high.
    const double ascent = std::max(plainBaseline, 40 + 3.75);
    const double descent = std::max(37.5 - plainBaseline, 12 + 3.75);
    EXPECT_DOUBLE_EQ(layout.lines[0].baseline, ascent);
    EXPECT_DOUBLE_EQ(layout.lines[0].height, std::max(37.5, ascent + descent));
    // The four characters of the plain run cost 18 each, plus the formula's 80.
    EXPECT_DOUBLE_EQ(layout.lines[0].width, 4 * 0.6 * 30 + 80);

    // A small formula leaves the plain metrics.
    const LineMetrics small = lineMetrics(30, 5, 2);
    EXPECT_DOUBLE_EQ(small.height, 37.5);
    EXPECT_DOUBLE_EQ(small.baseline, plainBaseline);

    // At size 40, ascent 40 + 5 = 45 and descent 20 + 5 = 25 exceed the plain 38.16 and 11.84,
    // giving a height of 70.
    const LineMetrics standalone = standaloneFormulaMetrics(40, 1000, 500);
    EXPECT_DOUBLE_EQ(standalone.baseline, 40 + 5);
    EXPECT_DOUBLE_EQ(standalone.height, 45 + 25);
}

TEST(TextLayout, EstimatedBox)
{
    BProps p;
    p.text = QStringLiteral("abcd\nab");
    p.fontSize = 30;
    p.points = {100, 200};
    // Anchor (100, 200): x is 100 - 2; y is the anchor plus the first top of -3.75, minus 2; the
    // width is abcd at 4 × 18 plus 4; the height is two lines of 37.5 plus 4.
    const Box box = estimatedTextBox(p);
    EXPECT_DOUBLE_EQ(box.x, 98);
    EXPECT_DOUBLE_EQ(box.y, 200 - 3.75 - 2);
    EXPECT_DOUBLE_EQ(box.w, 4 * 18 + 4);
    EXPECT_DOUBLE_EQ(box.h, 2 * 37.5 + 4);
}

} // namespace
} // namespace vl::board
