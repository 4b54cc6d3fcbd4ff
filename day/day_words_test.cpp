/*
 * Checks the day helpers on fixed days: weekday names and day/month texts, a leap day, and
 * malformed days that must give empty strings. It also covers the sentence form of a weekday,
 * signed day counts and day additions across month, year and leap boundaries, and which day counts
 * as today.
 */
#include "day/day_words.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using vl::day::testing::at;

TEST(DayWords, WeekdayAndDayMonthFromTheDateItself) {
    struct Case {
        const char* date;
        const char* weekday;
        const char* dayMonth;
        const char* label;
    };
    // The first seven rows cover one week, so each weekday name is checked once. The last four are
    // a day that does not exist, an unpadded month, a day-first order and empty text, and each
    // must leave every part empty.
    const Case cases[] = {
        {"2026-09-27", "Chủ nhật", "27/9", "Chủ nhật 27/9"},
        {"2026-09-28", "Thứ Hai", "28/9", "Thứ Hai 28/9"},
        {"2026-09-29", "Thứ Ba", "29/9", "Thứ Ba 29/9"},
        {"2026-09-30", "Thứ Tư", "30/9", "Thứ Tư 30/9"},
        {"2026-10-01", "Thứ Năm", "1/10", "Thứ Năm 1/10"},
        {"2026-10-02", "Thứ Sáu", "2/10", "Thứ Sáu 2/10"},
        {"2026-10-03", "Thứ Bảy", "3/10", "Thứ Bảy 3/10"},
        {"2028-02-29", "Thứ Ba", "29/2", "Thứ Ba 29/2"},
        {"2026-02-30", "", "", ""},
        {"2026-9-28", "", "", ""},
        {"28/09/2026", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const QString date = QString::fromUtf8(c.date);
        EXPECT_EQ(dayParts(date), (DayParts{QString::fromUtf8(c.weekday), QString::fromUtf8(c.dayMonth)}));
        EXPECT_EQ(dayLabel(date), QString::fromUtf8(c.label));
    }
}

TEST(DayWords, WeekdayInsideASentence) {
    EXPECT_EQ(sentenceWeekday("Thứ Hai"), "thứ Hai");
    EXPECT_EQ(sentenceWeekday("Thứ Bảy"), "thứ Bảy");
    EXPECT_EQ(sentenceWeekday("Chủ nhật"), "Chủ nhật");
    EXPECT_EQ(sentenceWeekday(""), "");
}

TEST(DayWords, CalendarArithmetic) {
    EXPECT_EQ(daysBetween("2026-09-28", "2026-09-29"), 1);
    EXPECT_EQ(daysBetween("2026-09-30", "2026-10-02"), 2);
    EXPECT_EQ(daysBetween("2026-12-31", "2027-01-07"), 7);
    EXPECT_EQ(daysBetween("2026-09-28", "2026-09-28"), 0);
    EXPECT_EQ(daysBetween("2026-09-28", "2026-09-27"), -1);
    // An unreadable second day gives no count at all, unlike two equal days, which give zero.
    EXPECT_FALSE(daysBetween("2026-09-28", "mai"));
    EXPECT_EQ(addDays("2028-02-28", 1), "2028-02-29");
    EXPECT_EQ(addDays("2026-12-31", 1), "2027-01-01");
    EXPECT_EQ(addDays("bad", 1), "");
}

TEST(DayWords, TodayIsTheServersDayOnceKnownElseTheSchoolDay) {
    // 2026-09-27T17:30Z: still the 27th in UTC, already 00:30 on the 28th at school.
    const qint64 now = at(0, 30);
    EXPECT_EQ(schoolToday(now), "2026-09-28");
    // A server day that reads wins even when it differs from the school clock; one that does not
    // read falls back to the school clock's day.
    EXPECT_EQ(schoolToday(now, "2026-09-27"), "2026-09-27");
    EXPECT_EQ(schoolToday(now, "not a date"), "2026-09-28");
    EXPECT_EQ(todayText("2026-09-28"), "Hôm nay thứ Hai, 28/9");
    EXPECT_EQ(todayText("2026-09-27"), "Hôm nay Chủ nhật, 27/9");
}

} // namespace
