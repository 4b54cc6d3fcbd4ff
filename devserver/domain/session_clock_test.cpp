/*
 * Tests the session clock on one lesson, 09:00 to 09:40 at +07:00: its window, the entry state and
 * the end at key minutes, how long the record is built, and the lesson status to show. Each table
 * row is checked in a loop, and its label is attached to any failure.
 */
#include "devserver/domain/session_clock.h"

#include "common/school_time.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

// Builds an instant on the fixed test day from an hh:mm text; the seconds are always zero.
qint64 atClock(const char* clock) { return *parseServerTime(QStringLiteral("2026-09-28T%1:00+07:00").arg(QLatin1String(clock))); }

// With no argument the lesson has no opening time of its own, so the window falls back to 15
// minutes before the start. With an argument, opensAtMs is that many minutes before 09:00.
LessonTime lesson(std::optional<int> opensMinutesBefore = std::nullopt) {
    LessonTime time{QStringLiteral("2026-09-28"), QStringLiteral("09:00"), QStringLiteral("09:40"), atClock("09:00"), atClock("09:40"), std::nullopt};
    // The 60'000LL keeps the minutes product in 64 bits.
    if (opensMinutesBefore) time.opensAtMs = atClock("09:00") - *opensMinutesBefore * 60'000LL;
    return time;
}

TEST(SessionClock, TheRoomOpensBeforeTheStartAndClosesAfterTheEnd) {
    const SessionWindow window = sessionWindowOf(lesson());
    EXPECT_EQ(window.opensAtMs, atClock("08:45"));
    EXPECT_EQ(window.autoCloseAtMs, atClock("09:50"));
    // A lesson's own opening time replaces the 15-minute default, even when it equals the start,
    // as with lesson(0).
    EXPECT_EQ(sessionWindowOf(lesson(30)).opensAtMs, atClock("08:30"));
    EXPECT_EQ(sessionWindowOf(lesson(0)).opensAtMs, atClock("09:00"));
}

// The teacher's end at 09:30 comes before the 09:50 automatic close, so it counts. The locked room
// turns away only non-staff viewers.
TEST(SessionClock, EntryAndSessionAtKeyInstants) {
    ClassSessionState endedEarly;
    endedEarly.endedAtMs = atClock("09:30");
    endedEarly.endedReason = EndedReason::Teacher;
    ClassSessionState locked;
    locked.roomLocked = true;
    const struct Row {
        const char* label;
        const char* now;
        bool held;
        ClassSessionState changed;
        bool staff;
        EntryState entry;
        bool exists;
        std::optional<EndedReason> ended;
    } rows[] = {
        {"before opening", "08:44", true, {}, true, EntryState::NotYet, false, std::nullopt},
        {"at opening", "08:45", true, {}, true, EntryState::Open, true, std::nullopt},
        {"during", "09:20", true, {}, true, EntryState::Open, true, std::nullopt},
        {"after the end, before closing", "09:45", true, {}, true, EntryState::Open, true, std::nullopt},
        {"at closing", "09:50", true, {}, true, EntryState::Ended, true, EndedReason::Auto},
        {"ended by the teacher", "09:30", true, endedEarly, true, EntryState::Ended, true, EndedReason::Teacher},
        {"before the teacher's end", "09:29", true, endedEarly, true, EntryState::Open, true, std::nullopt},
        {"nobody opened it, during", "09:20", false, {}, true, EntryState::Open, false, std::nullopt},
        {"nobody opened it, after", "10:00", false, {}, true, EntryState::Ended, false, std::nullopt},
        {"locked, teacher", "09:20", true, locked, true, EntryState::Open, true, std::nullopt},
        {"locked, student", "09:20", true, locked, false, EntryState::RoomLocked, true, std::nullopt},
    };
    // Every row uses one window: it opens at 08:45, starts at 09:00, ends at 09:40 and closes by
    // itself at 09:50.
    const SessionWindow window = sessionWindowOf(lesson());
    for (const Row& row : rows) {
        const qint64 now = atClock(row.now);
        const SessionMoment moment = sessionMomentAt(window, row.held, row.changed, now);
        EXPECT_EQ(entryStateOf(moment, now, window, row.staff, row.changed.roomLocked), row.entry) << row.label;
        EXPECT_EQ(moment.exists, row.exists) << row.label;
        EXPECT_EQ(moment.endedReason, row.ended) << row.label;
        // An end time and an end reason are set together, so they must both be present or both be
        // absent.
        EXPECT_EQ(moment.endedAtMs.has_value(), row.ended.has_value()) << row.label;
    }
}

TEST(SessionClock, TheRecordIsBuiltForTwoMinutesAfterTheEnd) {
    const qint64 ended = atClock("09:50");
    EXPECT_EQ(recordStatusAt(ended, ended), RecordStatus::Building);
    // The bound is exclusive: one millisecond short of two minutes the record is still building,
    // and at exactly two minutes it is completed.
    EXPECT_EQ(recordStatusAt(ended, ended + kRecordBuildMs - 1), RecordStatus::Building);
    EXPECT_EQ(recordStatusAt(ended, ended + kRecordBuildMs), RecordStatus::Completed);
}

TEST(SessionClock, TheServersViewOfALesson) {
    const struct Row {
        LessonClock byClock;
        EntryState entry;
        LessonClock shown;
    } rows[] = {
        {LessonClock::Upcoming, EntryState::NotYet, LessonClock::Upcoming},
        {LessonClock::Upcoming, EntryState::Open, LessonClock::Upcoming},
        {LessonClock::Ongoing, EntryState::Ended, LessonClock::Done},     // ended early
        {LessonClock::Done, EntryState::Open, LessonClock::Ongoing},      // still open after the end
        {LessonClock::Done, EntryState::Ended, LessonClock::Done},
    };
    // The entry's name in the failure message shows which row failed.
    for (const Row& row : rows) EXPECT_EQ(lessonStatusOf(row.byClock, row.entry), row.shown) << enumName(row.entry).toStdString();
}

} // namespace
} // namespace vl::dev
