/*
 * Tests day_schedule against a small store holding one subject taught on Mondays at 09:00 and two
 * one-off channel sessions on the same Monday, at 07:00 and 15:00. The checks cover the start-time
 * order and each viewer's role, where the forward searches begin and skip, the round trip from
 * session id back to lesson, and addDays' date arithmetic.
 */
#include "devserver/domain/day_schedule.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

// The start is in minutes of the day, so 9 * 60 is 09:00.
WeeklySlot weeklySlot(int weekday, int startMinute, int minutes) {
    WeeklySlot s;
    s.weekday = weekday;
    s.startMinute = startMinute;
    s.minutes = minutes;
    return s;
}

// One school, one class with one student, a subject taught on Mondays at 09:00 and two channel
// sessions on Monday 2026-09-28.
class DayScheduleTest : public ::testing::Test {
protected:
    DayScheduleTest() {
        store.addSchool({QStringLiteral("demo"), QStringLiteral("Demo"), {}, {}, {}});
        // "khac" is a teacher in no subject, used wherever a viewer without a role is needed.
        for (const auto& [id, kind] : {std::pair{"gv", AccountKind::Teacher}, std::pair{"tg", AccountKind::Teacher},
                                       std::pair{"hs", AccountKind::Student}, std::pair{"khac", AccountKind::Teacher}}) {
            Account account;
            account.id = QString::fromLatin1(id);
            account.schoolCode = QStringLiteral("demo");
            account.username = account.id;
            account.fullName = QStringLiteral("Lê An");
            account.kind = kind;
            store.addAccount(std::move(account));
        }
        SchoolClass schoolClass;
        schoolClass.id = QStringLiteral("lop-1");
        schoolClass.schoolCode = QStringLiteral("demo");
        schoolClass.name = QStringLiteral("1A");
        schoolClass.studentIds = {QStringLiteral("hs")};
        store.addClass(schoolClass);
        Subject subject;
        subject.id = QStringLiteral("mon-1a-toan");
        subject.schoolCode = QStringLiteral("demo");
        subject.name = QStringLiteral("Toán");
        subject.classId = QStringLiteral("lop-1");
        subject.slug = QStringLiteral("1a-toan");
        subject.teacherId = QStringLiteral("gv");
        subject.assistantId = QStringLiteral("tg");
        subject.timetable = {weeklySlot(1, 9 * 60, 35)};
        store.addSubject(subject);
        // onlyOn pins both sessions to 2026-09-28, so they appear on that day alone, and
        // addChannelSession must accept each one.
        for (const auto& [id, start] : {std::pair{"kenh-sang", 7 * 60}, std::pair{"kenh-chieu", 15 * 60}}) {
            ChannelSession channel;
            channel.id = QString::fromLatin1(id);
            channel.subjectId = QStringLiteral("mon-1a-toan");
            channel.slot = weeklySlot(1, start, 40);
            channel.slot.onlyOn = QStringLiteral("2026-09-28");
            EXPECT_TRUE(store.addChannelSession(channel));
        }
    }

    SchoolStore store;
};

TEST_F(DayScheduleTest, ADayHoldsWeeklyLessonsAndChannelSessionsInOrder) {
    // Assistant "tg" sees the 07:00 channel session, then the 09:00 weekly lesson, then the 15:00
    // session; only the weekly lesson has a "cs-" id and no channel.
    const auto lessons = accountLessonsOn(store, QStringLiteral("tg"), QStringLiteral("2026-09-28"));
    ASSERT_EQ(lessons.size(), 3u);
    EXPECT_EQ(lessons[0].sessionId, "kenh-sang");
    EXPECT_EQ(lessons[1].sessionId, "cs-mon-1a-toan-20260928-0900");
    EXPECT_EQ(lessons[2].sessionId, "kenh-chieu");
    EXPECT_EQ(lessons[1].channel, nullptr);
    EXPECT_EQ(lessons[0].role, ClassRole::Assistant);
    EXPECT_EQ(lessons[0].schoolClass->name, "1A");

    EXPECT_EQ(accountLessonsOn(store, QStringLiteral("hs"), QStringLiteral("2026-09-28")).front().role, ClassRole::Student);
    EXPECT_TRUE(accountLessonsOn(store, QStringLiteral("khac"), QStringLiteral("2026-09-28")).empty());
    // Without channel sessions, the subject has only its weekly lesson on that day.
    EXPECT_EQ(subjectLessonsOn(store, *store.subject("mon-1a-toan"), ClassRole::MainTeacher, "2026-09-28", false).size(), 1u);
    // The channel sessions are one-off; the weekly lesson comes back a week later.
    EXPECT_EQ(accountLessonsOn(store, QStringLiteral("gv"), QStringLiteral("2026-10-05")).size(), 1u);
}

TEST_F(DayScheduleTest, TheNextLessonIsOnALaterDay) {
    const auto next = nextLessonAfterDay(store, QStringLiteral("gv"), QStringLiteral("2026-09-28"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->time.date, "2026-10-05");
    EXPECT_FALSE(nextLessonAfterDay(store, QStringLiteral("khac"), QStringLiteral("2026-09-28")));

    const Subject& subject = *store.subject("mon-1a-toan");
    // Index 1 is the 09:00 weekly lesson, following the order asserted in the previous test.
    const qint64 mondayNine = accountLessonsOn(store, "gv", "2026-09-28")[1].time.startsAtMs;
    // One millisecond before 09:00 finds that same lesson. Exactly 09:00 skips it, because the
    // comparison is strict, and the search lands a week later.
    EXPECT_EQ(nextSubjectLesson(store, subject, ClassRole::MainTeacher, "2026-09-28", mondayNine - 1)->time.date, "2026-09-28");
    EXPECT_EQ(nextSubjectLesson(store, subject, ClassRole::MainTeacher, "2026-09-28", mondayNine)->time.date, "2026-10-05");
}

TEST_F(DayScheduleTest, ASessionIdLeadsBackToItsLesson) {
    // Each row gives the id looked up, the viewer, whether a lesson is expected, the viewer's role
    // and the lesson's date; a viewer outside the subject still finds the lesson, with no role.
    const struct Row {
        const char* id;
        const char* viewer;
        bool found;
        std::optional<ClassRole> role;
        const char* date;
    } rows[] = {
        {"cs-mon-1a-toan-20260928-0900", "gv", true, ClassRole::MainTeacher, "2026-09-28"},
        {"cs-mon-1a-toan-20261005-0900", "hs", true, ClassRole::Student, "2026-10-05"},
        {"cs-mon-1a-toan-20260928-0900", "khac", true, std::nullopt, "2026-09-28"},
        {"kenh-chieu", "tg", true, ClassRole::Assistant, "2026-09-28"},
        {"cs-mon-1a-toan-20260928-1000", "gv", false, std::nullopt, ""},  // no lesson at that time
        {"cs-mon-1a-toan-20260929-0900", "gv", false, std::nullopt, ""},  // none on Tuesdays
        {"cs-khong-co-20260928-0900", "gv", false, std::nullopt, ""},
        {"mon-1a-toan", "gv", false, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        const auto lesson = lessonOfSession(store, QString::fromLatin1(row.id), QString::fromLatin1(row.viewer));
        ASSERT_EQ(lesson.has_value(), row.found) << row.id;
        if (!lesson) continue;
        // A found lesson must report the very id it was looked up by, for weekly and channel ids
        // alike.
        EXPECT_EQ(lesson->sessionId, row.id);
        EXPECT_EQ(lesson->role, row.role) << row.id;
        EXPECT_EQ(lesson->time.date, row.date) << row.id;
    }
}

TEST(DaySchedule, Days) {
    EXPECT_EQ(addDays("2026-09-28", 7), "2026-10-05");
    // The result crosses into February of 2026, which is not a leap year. "28/9" is not a
    // 10-character ISO date and gives an empty string.
    EXPECT_EQ(addDays("2026-03-01", -1), "2026-02-28");
    EXPECT_EQ(addDays("28/9", 1), "");
}

} // namespace
} // namespace vl::dev
