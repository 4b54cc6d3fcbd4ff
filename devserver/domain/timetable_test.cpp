/*
 * Checks the timetable functions against instants written with a +07:00 offset. The tests cover
 * weekday matching and ordering, one-day and skipped slots with their opening times, the seven
 * daily slots placed around a fixed clock time, and parsing of clock text.
 */
#include "devserver/domain/timetable.h"

#include "common/school_time.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {


// Epoch milliseconds of an ISO instant with an offset, read by parseServerTime, for comparing with
// computed lesson instants.
qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

// A plain weekly slot with no onlyOn, no skipOn and no opening time.
WeeklySlot slot(int weekday, int startMinute, int minutes) {
    WeeklySlot s;
    s.weekday = weekday;
    s.startMinute = startMinute;
    s.minutes = minutes;
    return s;
}

TEST(Timetable, WeeklySlotsGiveLessonsOnTheirWeekdayInSchoolTime) {
    // 2026-09-28 is a Monday.
    const std::vector<WeeklySlot> weekly{slot(1, 14 * 60, 35), slot(1, 8 * 60, 40), slot(3, 8 * 60, 40)};
    // The 14:00 slot comes first in the input but second in the result, because lessons are sorted
    // by start.
    const auto monday = lessonTimesOn(weekly, QStringLiteral("2026-09-28"));
    ASSERT_EQ(monday.size(), 2u);
    EXPECT_EQ(monday[0].startTime, "08:00");
    EXPECT_EQ(monday[0].endTime, "08:40");
    EXPECT_EQ(monday[0].startsAtMs, at("2026-09-28T08:00:00+07:00"));
    EXPECT_EQ(monday[1].startTime, "14:00");
    EXPECT_EQ(monday[1].endsAtMs, at("2026-09-28T14:35:00+07:00"));
    // The following day matches no slot, and the day after it matches only the weekday-3 slot.
    EXPECT_EQ(lessonTimesOn(weekly, QStringLiteral("2026-09-29")).size(), 0u);
    EXPECT_EQ(lessonTimesOn(weekly, QStringLiteral("2026-09-30")).size(), 1u);
    EXPECT_TRUE(lessonTimesOn(weekly, QStringLiteral("not a day")).empty());
}

TEST(Timetable, SlotsForOneDaySkippedDaysAndOwnOpeningTimes) {
    WeeklySlot once = slot(7, 9 * 60, 40);  // the weekday does not count for a one-day slot
    once.onlyOn = QStringLiteral("2026-09-28");
    WeeklySlot skipping = slot(1, 9 * 60, 40);
    skipping.skipOn = QStringLiteral("2026-09-28");
    skipping.opensMinutesBefore = 30;
    // The one-day slot must appear only on its own day, even on a day matching its weekday 7. The
    // skipping slot must be missing only on its skip day.
    const struct Row {
        const WeeklySlot* slot;
        const char* day;
        bool lesson;
    } rows[] = {
        {&once, "2026-09-28", true},      {&once, "2026-10-05", false}, {&once, "2026-10-04", false},
        {&skipping, "2026-09-28", false}, {&skipping, "2026-10-05", true},
    };
    for (const Row& row : rows) EXPECT_EQ(lessonTimeOn(*row.slot, row.day).has_value(), row.lesson) << row.day;
    // A slot without opensMinutesBefore gives a lesson with no opening instant.
    EXPECT_FALSE(lessonTimeOn(once, QStringLiteral("2026-09-28"))->opensAtMs);
    EXPECT_EQ(lessonTimeOn(skipping, QStringLiteral("2026-10-05"))->opensAtMs, at("2026-10-05T08:30:00+07:00"));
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
            const QString date = schoolDay(now + day * 24 * 60 * kMsPerMinute);
            const auto lessons = lessonTimesOn(weekly, date);
            ASSERT_EQ(lessons.size(), 1u) << date.toStdString();
            // Each day starts at the minute-truncated now plus the offset, moved forward by whole
            // days.
            EXPECT_EQ(lessons[0].startsAtMs, at("2026-09-28T10:07:00+07:00") + row.offset * kMsPerMinute + day * 24 * 60 * kMsPerMinute);
        }
        EXPECT_EQ(lessonClockAt(lessonTimesOn(weekly, schoolDay(now))[0], now), row.today) << row.offset;
    }
}

TEST(Timetable, ClockTexts) {
    EXPECT_EQ(parseClockMinutes("08:05"), 8 * 60 + 5);
    EXPECT_EQ(parseClockMinutes("23:59"), 23 * 60 + 59);
    // Hours past 23 and hours without a leading zero are both refused.
    EXPECT_EQ(parseClockMinutes("24:00"), std::nullopt);
    EXPECT_EQ(parseClockMinutes("8:05"), std::nullopt);
}

} // namespace
} // namespace vl::dev
