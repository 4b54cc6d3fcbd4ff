/*
 * Checks bannerGreetingKey at every range boundary and bannerDate for a Monday, a Sunday, a
 * single-digit day and an invalid date.
 */
#include "app/signin/school_banner.h"

#include <gtest/gtest.h>

using namespace vl::signin;

TEST(SchoolBanner, GreetingByLocalHour) {
    struct Case { int hour; const char* key; };
    // Cases pair the last hour of one range with the first of the next (4/5, 10/11, 12/13, 17/18)
    // plus midnight, so any off-by-one comparison shows.
    const Case cases[] = {
        {4, "signIn.greetEvening"},  {5, "signIn.greetMorning"},    {10, "signIn.greetMorning"},
        {11, "signIn.greetNoon"},    {12, "signIn.greetNoon"},      {13, "signIn.greetAfternoon"},
        {17, "signIn.greetAfternoon"}, {18, "signIn.greetEvening"}, {0, "signIn.greetEvening"},
    };
    for (const Case& c : cases) EXPECT_EQ(bannerGreetingKey(c.hour), QString::fromUtf8(c.key)) << c.hour;
}

TEST(SchoolBanner, DateWithWeekdayDayAndMonth) {
    EXPECT_EQ(bannerDate(QDate(2026, 11, 23)), QString::fromUtf8("Thứ Hai, 23 tháng 11"));
    EXPECT_EQ(bannerDate(QDate(2026, 12, 13)), QString::fromUtf8("Chủ nhật, 13 tháng 12"));
    EXPECT_EQ(bannerDate(QDate(2026, 1, 3)), QString::fromUtf8("Thứ Bảy, 3 tháng 1"));
    // A default-constructed QDate is invalid and gives an empty string.
    EXPECT_EQ(bannerDate(QDate()), QString());
}
