#include "devserver/domain/timetable.h"

#include "common/school_time.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

constexpr qint64 kMinute = 60'000;

qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

TEST(Timetable, WeeklySlotsGiveLessonsOnTheirWeekdayInSchoolTime) {
    // 2026-09-28 is a Monday.
    const std::vector<WeeklySlot> weekly{{1, 14 * 60, 35}, {1, 8 * 60, 40}, {3, 8 * 60, 40}};
    const auto monday = lessonTimesOn(weekly, QStringLiteral("2026-09-28"));
    ASSERT_EQ(monday.size(), 2u);
    EXPECT_EQ(monday[0].startTime, "08:00");
    EXPECT_EQ(monday[0].endTime, "08:40");
    EXPECT_EQ(monday[0].startsAtMs, at("2026-09-28T08:00:00+07:00"));
    EXPECT_EQ(monday[1].startTime, "14:00");
    EXPECT_EQ(monday[1].endsAtMs, at("2026-09-28T14:35:00+07:00"));
    EXPECT_EQ(lessonTimesOn(weekly, QStringLiteral("2026-09-29")).size(), 0u);
    EXPECT_EQ(lessonTimesOn(weekly, QStringLiteral("2026-09-30")).size(), 1u);
    EXPECT_TRUE(lessonTimesOn(weekly, QStringLiteral("not a day")).empty());
}

TEST(Timetable, DailySlotsSitAroundTheClockEveryDay) {
    const qint64 now = at("2026-09-28T10:07:42+07:00");
    struct Row {
        int offset;
        LessonClock today;
    } rows[] = {{-20, LessonClock::Ongoing}, {40, LessonClock::Upcoming}, {-160, LessonClock::Done}};
    for (const Row& row : rows) {
        const auto weekly = dailySlotsAround(now, row.offset, 40);
        ASSERT_EQ(weekly.size(), 7u);
        for (int day = 0; day < 7; ++day) {
            const QString date = schoolDay(now + day * 24 * 60 * kMinute);
            const auto lessons = lessonTimesOn(weekly, date);
            ASSERT_EQ(lessons.size(), 1u) << date.toStdString();
            EXPECT_EQ(lessons[0].startsAtMs, at("2026-09-28T10:07:00+07:00") + row.offset * kMinute + day * 24 * 60 * kMinute);
        }
        EXPECT_EQ(lessonClockAt(lessonTimesOn(weekly, schoolDay(now))[0], now), row.today) << row.offset;
    }
}

TEST(Timetable, ClockTexts) {
    EXPECT_EQ(parseClockMinutes("08:05"), 8 * 60 + 5);
    EXPECT_EQ(parseClockMinutes("23:59"), 23 * 60 + 59);
    EXPECT_EQ(parseClockMinutes("24:00"), std::nullopt);
    EXPECT_EQ(parseClockMinutes("8:05"), std::nullopt);
}

} // namespace
} // namespace vl::dev
