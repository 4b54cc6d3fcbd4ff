/*
 * Checks that names, protocol numbers and table order match one to one, and that colour and
 * pattern compose into and split out of each background.
 */
#include "board/model/background.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

TEST(Background, NamesAndProtocolNumbersOneToOne)
{
    // The names in protocol order, so index i should have protocol number i + 1.
    const char* names[] = {"plain", "dots", "oli", "lines", "grid", "chalk_black", "chalk_green", "chalk_black_dots",
        "chalk_black_lines", "chalk_black_grid", "chalk_black_oli", "chalk_green_dots", "chalk_green_lines",
        "chalk_green_grid", "chalk_green_oli"};
    ASSERT_EQ(allBackgrounds().size(), 15u);
    for (int i = 0; i < 15; ++i) {
        const Background bg = allBackgrounds()[i];
        EXPECT_EQ(backgroundName(bg), QString::fromLatin1(names[i]));
        EXPECT_EQ(backgroundToProtocol(bg), i + 1);
        EXPECT_EQ(backgroundFromProtocol(i + 1), bg);
        // The name is upper-cased before lookup, which shows that matching ignores case.
        EXPECT_EQ(backgroundFromName(QString::fromLatin1(names[i]).toUpper()), bg) << "matched in lower case";
    }
    // Numbers and names outside the table all read as plain.
    EXPECT_EQ(backgroundFromProtocol(0), Background::Plain);
    EXPECT_EQ(backgroundFromProtocol(16), Background::Plain);
    EXPECT_EQ(backgroundFromName(QStringLiteral("marble")), Background::Plain);
}

TEST(Background, ColourAndPattern)
{
    struct Case {
        BoardColor color;
        BgPattern pattern;
        Background bg;
    };
    // Each case is checked in both directions: composing it, and splitting it back into colour and
    // pattern.
    const Case cases[] = {
        {BoardColor::White, BgPattern::Plain, Background::Plain},
        {BoardColor::White, BgPattern::Oli, Background::Oli},
        {BoardColor::Green, BgPattern::Plain, Background::ChalkGreen},
        {BoardColor::Black, BgPattern::Plain, Background::ChalkBlack},
        {BoardColor::Black, BgPattern::Grid, Background::ChalkBlackGrid},
        {BoardColor::Green, BgPattern::Lines, Background::ChalkGreenLines},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeBackground(c.color, c.pattern), c.bg);
        EXPECT_EQ(backgroundColor(c.bg), c.color);
        EXPECT_EQ(backgroundPattern(c.bg), c.pattern);
    }
    // A white pattern becomes its green chalk form. Black chalk gains a pattern. A green chalk
    // grid switched to white becomes the plain grid.
    EXPECT_EQ(withColor(Background::Dots, BoardColor::Green), Background::ChalkGreenDots);
    EXPECT_EQ(withPattern(Background::ChalkBlack, BgPattern::Oli), Background::ChalkBlackOli);
    EXPECT_EQ(withColor(Background::ChalkGreenGrid, BoardColor::White), Background::Grid);
    EXPECT_TRUE(isChalk(Background::ChalkGreen));
    EXPECT_FALSE(isChalk(Background::Lines));
}

} // namespace
} // namespace vl::board
