/*
 * Tests the upcoming-block helpers and showsQuizEntry. on() and day() build dated lessons and
 * enrolled days, so each case states only its date, start, role and class.
 */
#include "day/upcoming.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"
#include "day/quiz_entry.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// Gives a 40-minute lesson; the class defaults to "3A" so a class-name tie-break shows only where
// a case names another class.
Lesson on(const char* date, int startMin, ClassRole role, const char* className = "3A") {
    Lesson l = lessonAt(startMin, startMin + 40);
    l.date = QString::fromUtf8(date);
    l.role = role;
    l.className = QString::fromUtf8(className);
    return l;
}

MyDay day(const char* date, QList<Lesson> lessons) {
    MyDay d;
    d.date = QString::fromUtf8(date);
    d.enrolled = true;
    d.lessons = std::move(lessons);
    return d;
}

// The start date is chosen so the seven days cross into a new year; an empty date gives no days.
TEST(Upcoming, TheSevenDaysAfterToday) {
    EXPECT_EQ(upcomingDates("2026-12-28"), (QStringList{"2026-12-29", "2026-12-30", "2026-12-31", "2027-01-01",
                                                        "2027-01-02", "2027-01-03", "2027-01-04"}));
    EXPECT_TRUE(upcomingDates("").isEmpty());
}

TEST(Upcoming, DayKeepsTeachingLessonsByStartText) {
    // Student and Unknown-role lessons are dropped, leaving three. The two 14:00 lessons tie on
    // start, and the test expects "3A" ahead of "10A", which plain character order would reverse.
    const MyDay d = day("2026-09-29", {on("2026-09-29", 14 * 60, ClassRole::MainTeacher, "10A"),
                                       on("2026-09-29", 8 * 60, ClassRole::Student),
                                       on("2026-09-29", 14 * 60, ClassRole::Assistant, "3A"),
                                       on("2026-09-29", 9 * 60, ClassRole::Unknown),
                                       on("2026-09-29", 7 * 60 + 30, ClassRole::Assistant)});
    const QList<Lesson> kept = upcomingDayLessons(d);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].startTime, "07:30");
    EXPECT_EQ(kept[1].className, "3A");
    EXPECT_EQ(kept[2].className, "10A");
}

TEST(Upcoming, CountAndClosedLine) {
    // The count is 3: the two teaching lessons on 10-01 plus one on 10-02. The student lesson and
    // the empty day add nothing. The closed line takes 07:15 on 10-01: the first day with a kept
    // lesson, ordered by start, beats both the 19:00 session that day and the 06:00 session the
    // next day.
    const QList<MyDay> days = {
        day("2026-09-29", {on("2026-09-29", 8 * 60, ClassRole::Student)}),
        day("2026-09-30", {}),
        day("2026-10-01", {on("2026-10-01", 19 * 60, ClassRole::MainTeacher), on("2026-10-01", 7 * 60 + 15, ClassRole::Assistant, "10A")}),
        day("2026-10-02", {on("2026-10-02", 6 * 60, ClassRole::MainTeacher)}),
    };
    EXPECT_EQ(upcomingCount(days), 3);
    EXPECT_EQ(upcomingCountText(3), "· 3 buổi");
    EXPECT_EQ(upcomingNextLine(days), "Buổi gần nhất: Thứ Năm 1/10 · 07:15 · Tiếng Anh · 10A");

    const QList<MyDay> none = {day("2026-09-29", {on("2026-09-29", 8 * 60, ClassRole::Student)}), day("2026-09-30", {})};
    EXPECT_EQ(upcomingCount(none), 0);
    EXPECT_EQ(upcomingNextLine(none), "");
}

TEST(Upcoming, StoredOpenState) {
    EXPECT_TRUE(upcomingOpenFromStored("1"));
    // Near misses such as "true", "01" and a leading space all read as closed.
    for (const char* stored : {"0", "", "true", "01", " 1"}) EXPECT_FALSE(upcomingOpenFromStored(stored)) << stored;
    EXPECT_EQ(upcomingOpenToStored(true), "1");
    EXPECT_EQ(upcomingOpenToStored(false), "0");
}

TEST(QuizEntry, MainTeacherTodayOrInTheNextSevenDays) {
    const MyDay assistsToday = day("2026-09-28", {on("2026-09-28", 600, ClassRole::Assistant)});
    const MyDay teachesToday = day("2026-09-28", {on("2026-09-28", 600, ClassRole::MainTeacher)});
    const QList<MyDay> assistsLater = {day("2026-09-29", {on("2026-09-29", 600, ClassRole::Assistant)})};
    const QList<MyDay> teachesLater = {day("2026-09-29", {}), day("2026-09-30", {on("2026-09-30", 600, ClassRole::MainTeacher)})};
    struct Case {
        const char* name;
        std::optional<MyDay> today;
        std::optional<QList<MyDay>> upcoming;
        std::optional<bool> shows;
    };
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, std::nullopt},
        {"teaches today", teachesToday, std::nullopt, true},
        {"teaches later", std::nullopt, teachesLater, true},
        {"assists today, later unknown", assistsToday, std::nullopt, std::nullopt},
        {"only assists", assistsToday, assistsLater, false},
        {"assists today, teaches later", assistsToday, teachesLater, true},
    };
    // "Only assists" is the one false row, and it needs both answers; assisting today with the
    // week unknown stays nullopt.
    for (const Case& c : cases) EXPECT_EQ(showsQuizEntry(c.today, c.upcoming), c.shows) << c.name;
}

} // namespace
