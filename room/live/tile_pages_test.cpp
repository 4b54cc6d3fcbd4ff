/*
 * Checks the grid at and around the width where a second column fits, and page counting, clamping
 * and slicing at their edges.
 */
#include "room/live/tile_pages.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// Tiles are 220 wide and 123 tall (220 · 9 / 16 rounded down), so 1318 × 700 gives 1326 / 228 = 5
// columns and 708 / 131 = 5 rows.
TEST(TilePages, GridFitsTilesOfAReadableWidth) {
    const struct {
        int width, height;
        TileGrid grid;
    } cases[] = {
        {0, 0, {1, 1}},           // before the wall is measured: one tile
        {220, 123, {1, 1}},
        {447, 123, {1, 1}},       // two tiles need 220 + 8 + 220
        {448, 254, {2, 2}},
        {1318, 700, {5, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(tileGridFor(c.width, c.height), c.grid) << c.width << "x" << c.height;
}

TEST(TilePages, PagesAndTheirItems) {
    EXPECT_EQ(pageCountFor(0, 6), 1);
    EXPECT_EQ(pageCountFor(6, 6), 1);
    EXPECT_EQ(pageCountFor(7, 6), 2);
    EXPECT_EQ(pageCountFor(25, 0), 1);
    EXPECT_EQ(clampPage(3, 2), 1) << "the wall shrank: the last page";
    EXPECT_EQ(clampPage(-1, 2), 0);
    const QStringList ids{"a", "b", "c", "d", "e"};
    EXPECT_EQ(pageItems(ids, 0, 2), (QStringList{"a", "b"}));
    EXPECT_EQ(pageItems(ids, 2, 2), (QStringList{"e"}));
    EXPECT_EQ(pageItems(ids, 3, 2), QStringList{});
}

} // namespace
} // namespace vl::room
