/*
 * Checks nameInitials against a table of names: first and last words are used, lower case is
 * raised, decomposed marks are kept, and a blank name gives an empty string.
 */
#include "day/my_day/top_bar.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

TEST(TopBar, InitialsOfFamilyAndGivenName) {
    const struct {
        QString fullName;
        QString initials;
    } cases[] = {
        {QStringLiteral("Trần Thị Mai"), QStringLiteral("TM")},
        {QStringLiteral("Đặng Thị Ngọc Huyền"), QStringLiteral("ĐH")},
        {QStringLiteral("lê an (Cô An)"), QStringLiteral("LA")},
        {QStringLiteral("Mai"), QStringLiteral("M")},
        // Decomposed marks are composed first: the letter keeps its mark.
        {QStringLiteral("E\u0301n Oanh"), QStringLiteral("ÉO")},
        {QStringLiteral("   "), QString()},
    };
    // Each failure prints its name, so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(nameInitials(c.fullName), c.initials) << c.fullName.toStdString();
}

} // namespace
} // namespace vl::day
