/*
 * Walks one view through two holds and two releases. Only the first hold and the last release
 * report a change, view b stays untouched, and an unmatched release leaves the count at 0.
 */
#include "board/model/underlay.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

TEST(Underlay, CountsHoldersPerView)
{
    UnderlayCount underlay;
    const QString a = QStringLiteral("view-a"), b = QStringLiteral("view-b");
    EXPECT_TRUE(underlay.hold(a));
    EXPECT_FALSE(underlay.hold(a)) << "already drawing over an underlay";
    EXPECT_EQ(underlay.count(a), 2);
    EXPECT_FALSE(underlay.hasUnderlay(b));
    EXPECT_FALSE(underlay.release(a));
    EXPECT_TRUE(underlay.hasUnderlay(a));
    EXPECT_TRUE(underlay.release(a));
    EXPECT_FALSE(underlay.hasUnderlay(a));
    EXPECT_FALSE(underlay.release(a)) << "an extra release changes nothing";
    EXPECT_EQ(underlay.count(a), 0);
}

} // namespace
} // namespace vl::board
