/*
 * Unit tests of the run functions. Two helpers build plain and formula runs, and an emoji string
 * tests edges inside surrogate pairs; each case checks text, styles or run counts.
 */
#include "board/model/text_runs.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

// Fields are positional: text, colour, size 30, bold, italic off and an empty last field;
// formula() fills that field and sets italic, which the restyle test relies on.
BRun plain(const QString& text, const char* color = "black", bool bold = false)
{
    return BRun{text, QString::fromLatin1(color), 30, bold, false, {}};
}

BRun formula(const QString& text, const char* latex)
{
    return BRun{text, QStringLiteral("black"), 30, false, true, QString::fromLatin1(latex)};
}

// With this emoji, "a" + kEmoji + "b" has a at 0, the pair at 1 to 2 and b at 3, size 4.
const QString kEmoji = QString::fromUtf16(u"\U0001F600"); // two code units

TEST(TextRuns, NormaliseMergesPlainRunsOnly)
{
    // Six runs become four: the empty run goes, "a" and "b" merge, the two equally styled formulas
    // stay apart, and red "c" follows them.
    const auto out = normaliseRuns({plain(QStringLiteral("a")), plain(QString()), plain(QStringLiteral("b")),
        formula(QStringLiteral("x"), "x"), formula(QStringLiteral("y"), "y"), plain(QStringLiteral("c"), "red")});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].text, QStringLiteral("ab"));
    EXPECT_TRUE(out[1].isFormula());
    EXPECT_TRUE(out[2].isFormula());
}

TEST(TextRuns, SliceNeverSplitsAnEmoji)
{
    const std::vector<BRun> runs = {plain(QStringLiteral("a") + kEmoji + QStringLiteral("b"))};
    struct Case {
        qsizetype a, z;
        QString expected;
    };
    // Traces: {0, 2} moves z from 2 to 1; {2, 4} moves a from 2 to 3; {2, 2} moves a to 3 and z to
    // 1, leaving nothing.
    const Case cases[] = {
        {0, 2, QStringLiteral("a")},          // end inside the pair moves inwards
        {2, 4, QStringLiteral("b")},          // start inside the pair moves inwards
        {0, 3, QStringLiteral("a") + kEmoji},
        {1, 3, kEmoji},
        {2, 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsText(sliceRuns(runs, c.a, c.z)), c.expected) << c.a << ".." << c.z;
}

TEST(TextRuns, SliceKeepsOnlyWholeFormulas)
{
    // Spans are "ab" 0 to 2, the formula 2 to 5 and "cd" 5 to 7, so [1, 6) covers the formula and
    // [1, 4) cuts it.
    const std::vector<BRun> runs = {plain(QStringLiteral("ab")), formula(QStringLiteral("xyz"), "x"), plain(QStringLiteral("cd"))};
    EXPECT_EQ(runsText(sliceRuns(runs, 1, 6)), QStringLiteral("bxyzc"));
    EXPECT_EQ(runsText(sliceRuns(runs, 1, 4)), QStringLiteral("b"));
}

TEST(TextRuns, RestyleSplitsPlainAndTurnsFormulasWhole)
{
    const std::vector<BRun> runs = {plain(QStringLiteral("hello")), formula(QStringLiteral("xyz"), "x")};
    StylePatch red;
    red.color = QStringLiteral("red");
    red.italic = false;
    red.bold = true;
    // [1, 6) splits "hello" at 1 but ends inside the formula (5 to 8), so the formula is patched
    // whole while its italic survives the italic = false patch.
    const auto out = restyleRuns(runs, 1, 6, red);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].text, QStringLiteral("h"));
    EXPECT_EQ(out[0].color, QStringLiteral("black"));
    EXPECT_EQ(out[1].text, QStringLiteral("ello"));
    EXPECT_EQ(out[1].color, QStringLiteral("red"));
    EXPECT_TRUE(out[1].bold);
    EXPECT_EQ(out[2].color, QStringLiteral("red"));
    EXPECT_TRUE(out[2].bold);
    EXPECT_TRUE(out[2].italic) << "a formula keeps its italic";

    // Edges inside a surrogate pair move outwards.
    const auto emoji = restyleRuns({plain(QStringLiteral("a") + kEmoji + QStringLiteral("b"))}, 2, 3, red);
    // Start 2 splits the pair and moves to 1; end 3 follows the low surrogate and stays. The three
    // runs are "a", the red emoji and "b".
    ASSERT_EQ(emoji.size(), 3u);
    EXPECT_EQ(emoji[1].text, kEmoji);
}

TEST(TextRuns, StyleAtIndex)
{
    const std::vector<BRun> runs = {plain(QStringLiteral("ab")), plain(QStringLiteral("cd"), "red")};
    const RunStyle base{QStringLiteral("blue"), 22, false, false};
    // Index 1 is the last character of "ab", 2 the first of "cd"; 99 is past the end and takes the
    // last run.
    EXPECT_EQ(styleAt(runs, 1, base).color, QStringLiteral("black"));
    EXPECT_EQ(styleAt(runs, 2, base).color, QStringLiteral("red"));
    EXPECT_EQ(styleAt(runs, 99, base).color, QStringLiteral("red"));
    EXPECT_EQ(styleAt({}, 0, base), base);
}

TEST(TextRuns, TrimKeepsStyles)
{
    // Leading spaces and the trailing " \n" go; two runs remain because their colours differ.
    const auto out = trimRuns({plain(QStringLiteral("  a")), plain(QStringLiteral("b \n"), "red")});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, QStringLiteral("a"));
    EXPECT_EQ(out[1].text, QStringLiteral("b"));
    EXPECT_EQ(out[1].color, QStringLiteral("red"));
    EXPECT_TRUE(trimRuns({plain(QStringLiteral("   "))}).empty());
}

TEST(TextRuns, HardWrap)
{
    struct Case {
        const char* name;
        std::vector<BRun> runs;
        std::vector<qsizetype> at;
        QString expected;
    };
    // In the first case indices 3 and 7 are spaces and are replaced; in "abcdef" the character
    // before position 3 is 'c', so a break is inserted.
    const Case cases[] = {
        {"space becomes a break", {plain(QStringLiteral("one two three"))}, {4, 8}, QStringLiteral("one\ntwo\nthree")},
        {"no space: inserted", {plain(QStringLiteral("abcdef"))}, {3}, QStringLiteral("abc\ndef")},
        {"before a formula", {plain(QStringLiteral("ab")), formula(QStringLiteral("xy"), "x")}, {2},
            QStringLiteral("ab\nxy")},
        {"between formulas", {formula(QStringLiteral("x"), "x"), formula(QStringLiteral("y"), "y")}, {1},
            QStringLiteral("x\ny")},
    };
    for (const Case& c : cases) {
        const auto out = hardWrap(c.runs, c.at);
        EXPECT_EQ(runsText(out), c.expected) << c.name;
        // In every case no formula run may contain the break.
        for (const BRun& r : out) {
            if (r.isFormula()) {
                EXPECT_FALSE(r.text.contains(QLatin1Char('\n'))) << c.name;
            }
        }
    }
}

TEST(TextRuns, PropsFromRunsAndSameText)
{
    const RunStyle base{QStringLiteral("blue"), 22, false, false};
    // A single plain run keeps no runs list, and italic stays unset because a false italic is
    // never written.
    const BProps single = propsFromRuns({plain(QStringLiteral("a"), "red", true)}, base);
    EXPECT_EQ(single.text, QStringLiteral("a"));
    EXPECT_EQ(single.color, QStringLiteral("red"));
    EXPECT_EQ(single.bold, true);
    EXPECT_FALSE(single.italic);
    EXPECT_FALSE(single.runs);

    // With no runs, colour and size come from base.
    const BProps empty = propsFromRuns({}, base);
    EXPECT_EQ(empty.text, QString());
    EXPECT_EQ(empty.color, QStringLiteral("blue"));
    EXPECT_EQ(empty.fontSize, 22);

    const BProps lone = propsFromRuns({formula(QStringLiteral("x"), "x")}, base);
    EXPECT_TRUE(lone.runs) << "a single formula run is kept";

    const BProps multi = propsFromRuns({plain(QStringLiteral("a")), plain(QStringLiteral("b"), "red")}, base);
    EXPECT_TRUE(multi.runs);
    EXPECT_TRUE(sameText(multi, multi));
    BProps other = multi;
    (*other.runs)[1].color = QStringLiteral("green");
    EXPECT_FALSE(sameText(multi, other));
    // An explicit false italic must compare equal to an unset one.
    BProps explicitFalse = single;
    explicitFalse.italic = false;
    EXPECT_TRUE(sameText(single, explicitFalse));
}

} // namespace
} // namespace vl::board
