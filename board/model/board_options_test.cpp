/*
 * Checks the option defaults, patches that change only some fields, and the group-board rule for
 * authors.
 */
#include "board/model/board_options.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

TEST(BoardOptions, DefaultsAndPartialChanges)
{
    const BoardOptions defaults;
    EXPECT_FALSE(defaults.showAuthors);
    EXPECT_TRUE(defaults.spotlightSound);
    EXPECT_TRUE(defaults.readAloud);
    EXPECT_FALSE(defaults.mathFamily);

    // Only two fields are set. The test checks that readAloud, which is absent from the patch,
    // keeps its default.
    BoardOptionsPatch patch;
    patch.showAuthors = true;
    patch.mathFamily = 3;
    BoardOptions changed = applyOptions(defaults, patch);
    EXPECT_TRUE(changed.showAuthors);
    EXPECT_TRUE(changed.readAloud) << "absent fields unchanged";
    EXPECT_EQ(changed.mathFamily, 3);

    // Sending mathFamily 0 turns a set family back into absent.
    BoardOptionsPatch back;
    back.mathFamily = 0;
    EXPECT_FALSE(applyOptions(changed, back).mathFamily) << "0 returns to the class's subject";
}

TEST(BoardOptions, GroupBoardsAlwaysShowAuthors)
{
    EXPECT_TRUE(showsAuthors(BoardOptions{}, true));
    EXPECT_FALSE(showsAuthors(BoardOptions{}, false));
}

} // namespace
} // namespace vl::board
