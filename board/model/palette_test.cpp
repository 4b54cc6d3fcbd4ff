/*
 * Checks the palette helpers: the fixed ink order, the highlighter list and which names count as
 * ink, the width-to-size buckets and their canonical widths, and the opening ink for a plain board
 * versus material.
 */
#include "board/model/palette.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

TEST(Palette, InksAndHighlighter)
{
    EXPECT_EQ(inkColors().join(QLatin1Char(',')), QStringLiteral("black,blue,red,green,orange,purple,pink,gray"));
    EXPECT_EQ(highlighterColors().size(), 9);
    EXPECT_EQ(highlighterColors().front(), QStringLiteral("yellow"));
    EXPECT_FALSE(isInkColor(QStringLiteral("yellow")));
    // The second argument widens the check to the highlighter list, so yellow passes only then; a
    // hex value is in neither list.
    EXPECT_TRUE(isInkColor(QStringLiteral("yellow"), true));
    EXPECT_FALSE(isInkColor(QStringLiteral("#ff0000"), true));
}

TEST(Palette, WidthMapsBackToSize)
{
    // Boundary widths: no width gives Medium, 2 is still Thin, 2.5 is already Medium, 7.9 is still
    // Medium and 8 is Thick; the canonical widths 2, 4 and 8 below each land back in their own
    // bucket.
    const std::pair<std::optional<double>, StrokeSize> cases[] = {{std::nullopt, StrokeSize::Medium},
        {1, StrokeSize::Thin}, {2, StrokeSize::Thin}, {2.5, StrokeSize::Medium}, {4, StrokeSize::Medium},
        {7.9, StrokeSize::Medium}, {8, StrokeSize::Thick}, {18, StrokeSize::Thick}};
    for (const auto& [width, size] : cases)
        EXPECT_EQ(sizeOfWidth(width), size) << width.value_or(-1);
    EXPECT_EQ(strokeWidth(StrokeSize::Thin), 2);
    EXPECT_EQ(strokeWidth(StrokeSize::Medium), 4);
    EXPECT_EQ(strokeWidth(StrokeSize::Thick), 8);
}

TEST(Palette, OpeningInk)
{
    const OpeningInk board = openingInk(false);
    EXPECT_EQ(board.color, QStringLiteral("black"));
    EXPECT_EQ(board.size, StrokeSize::Thin);
    EXPECT_FALSE(board.highlighter) << "follows the pen";
    // With material the highlighter is set to yellow, while the plain board's highlighter tests
    // false.
    const OpeningInk material = openingInk(true);
    EXPECT_EQ(material.color, QStringLiteral("red"));
    EXPECT_EQ(material.size, StrokeSize::Medium);
    EXPECT_EQ(material.highlighter, QStringLiteral("yellow"));
}

} // namespace
} // namespace vl::board
