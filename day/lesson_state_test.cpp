/*
 * Tests the lesson-state rules against the evening test lesson. They cover the clock status from
 * the start and end instants, and the status shown once the room's entry state is taken into
 * account. They also cover the entry button, with its opening time and minutes left. Each test
 * runs a table of cases, with SCOPED_TRACE naming the failing row.
 */
#include "day/lesson_state.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;
using ButtonKind = EntryButton::Kind;

TEST(LessonState, ByTheClock) {
    const Lesson l = evening();  // 19:00–19:40
    struct Case {
        qint64 now;
        LessonStatus status;
    };
    // The start instant already counts as Ongoing and the end instant as Done, so the ongoing span
    // includes its start and excludes its end.
    const Case cases[] = {
        {at(18, 59, 59), LessonStatus::Upcoming},
        {at(19, 0) - 1, LessonStatus::Upcoming},
        {at(19, 0), LessonStatus::Ongoing},
        {at(19, 40) - 1, LessonStatus::Ongoing},
        {at(19, 40), LessonStatus::Done},
        {at(23, 0), LessonStatus::Done},
    };
    for (const Case& c : cases) {
        // The offset from kDayStart in ms tells a failing row apart.
        SCOPED_TRACE(c.now - kDayStart);
        EXPECT_EQ(clockStatus(l, c.now), c.status);
    }
}

TEST(LessonState, MissingInstants) {
    // Without a start, the lesson is Upcoming until its end and Done after it. Without an end, it
    // stays Ongoing from its start on, still at 23:00.
    Lesson noStart = evening();
    noStart.startsAtMs.reset();
    EXPECT_EQ(clockStatus(noStart, at(12, 0)), LessonStatus::Upcoming);
    EXPECT_EQ(clockStatus(noStart, at(20, 0)), LessonStatus::Done);

    Lesson noEnd = evening();
    noEnd.endsAtMs.reset();
    EXPECT_EQ(clockStatus(noEnd, at(18, 0)), LessonStatus::Upcoming);
    EXPECT_EQ(clockStatus(noEnd, at(23, 0)), LessonStatus::Ongoing);
}

TEST(LessonState, DisplayStateFollowsTheEntry) {
    struct Case {
        const char* name;
        EntryState entry;
        qint64 now;
        LessonStatus status;
    };
    // An Ended entry shows Done at any hour. An Open room keeps the card Ongoing past its end, but
    // it does not make the card Ongoing before its start. The other states here are read by the
    // clock.
    const Case cases[] = {
        {"ended early by the teacher", EntryState::Ended, at(19, 10), LessonStatus::Done},
        {"ended before it began", EntryState::Ended, at(18, 0), LessonStatus::Done},
        {"room still open after the end", EntryState::Open, at(19, 55), LessonStatus::Ongoing},
        {"open before the start", EntryState::Open, at(18, 50), LessonStatus::Upcoming},
        {"locked after the end", EntryState::RoomLocked, at(19, 55), LessonStatus::Done},
        {"unknown state by the clock", EntryState::Unknown, at(19, 10), LessonStatus::Ongoing},
        {"not yet, past the end", EntryState::NotYet, at(20, 0), LessonStatus::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayStatus(evening(c.entry), c.now), c.status);
    }
}

TEST(LessonState, EntryButtonCountsDownToTheOpeningTime) {
    struct Case {
        const char* name;
        EntryState entry;
        std::optional<qint64> serverOpensAt;
        qint64 now;
        EntryButton button;
    };
    // In these rows the room opens at 18:45, 15 minutes before the 19:00 start, and the minutes
    // left round up. From 17:45:01 there are 59 min 59 s left, shown as 60, and with one ms left
    // the button still shows 1. A server opening instant replaces 18:45. Open is Open at any hour,
    // and Ended and NoLessonToday give no button. RoomLocked, Removed and Unknown follow the
    // clock.
    const Case cases[] = {
        {"75 min before opening", EntryState::NotYet, std::nullopt, at(17, 30), {ButtonKind::Locked, "18:45", 75}},
        {"exactly an hour", EntryState::NotYet, std::nullopt, at(17, 45), {ButtonKind::Locked, "18:45", 60}},
        {"a second past the hour", EntryState::NotYet, std::nullopt, at(17, 45, 1), {ButtonKind::Locked, "18:45", 60}},
        {"half a minute left", EntryState::NotYet, std::nullopt, at(18, 44, 30), {ButtonKind::Locked, "18:45", 1}},
        {"one ms left", EntryState::NotYet, std::nullopt, at(18, 45) - 1, {ButtonKind::Locked, "18:45", 1}},
        {"opening time", EntryState::NotYet, std::nullopt, at(18, 45), {ButtonKind::Open, {}, 0}},
        {"after the end", EntryState::NotYet, std::nullopt, at(21, 0), {ButtonKind::Open, {}, 0}},
        {"server's opening instant", EntryState::NotYet, at(18, 30), at(18, 0), {ButtonKind::Locked, "18:30", 30}},
        {"server's instant reached", EntryState::NotYet, at(18, 30), at(18, 30), {ButtonKind::Open, {}, 0}},
        {"server says open early", EntryState::Open, std::nullopt, at(17, 0), {ButtonKind::Open, {}, 0}},
        {"ended", EntryState::Ended, std::nullopt, at(19, 10), {}},
        {"no lesson today", EntryState::NoLessonToday, std::nullopt, at(19, 10), {}},
        {"room locked follows the clock", EntryState::RoomLocked, std::nullopt, at(19, 10), {ButtonKind::Open, {}, 0}},
        {"removed follows the clock", EntryState::Removed, std::nullopt, at(18, 0), {ButtonKind::Locked, "18:45", 45}},
        {"unknown state follows the clock", EntryState::Unknown, std::nullopt, at(18, 0), {ButtonKind::Locked, "18:45", 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson l = evening(c.entry);
        l.entry.opensAtMs = c.serverOpensAt;
        EXPECT_EQ(entryButton(l, c.now), c.button);
    }
}

TEST(LessonState, OpeningTimeIsSchoolTimeAcrossMidnight) {
    // The opening instant is the start minus kOpenBeforeMs, so it can fall on the previous day.
    // Thirty minutes before midnight the button shows 23:45 with 15 minutes left.
    Lesson l = lessonAt(0, 40);  // 00:00 on the 28th opens at 23:45 on the 27th
    EXPECT_EQ(opensAtMs(l), at(0, 0) - kOpenBeforeMs);
    EXPECT_EQ(entryButton(l, at(0, -30)), (EntryButton{ButtonKind::Locked, "23:45", 15}));
}

TEST(LessonState, NoOpeningInstantMeansNoButton) {
    Lesson l = evening();
    // With no start there is no opening instant and so no button, unless the entry state is Open.
    l.startsAtMs.reset();
    EXPECT_FALSE(opensAtMs(l));
    EXPECT_EQ(entryButton(l, at(18, 0)), EntryButton{});
    l.entry.state = EntryState::Open;
    EXPECT_EQ(entryButton(l, at(18, 0)).kind, ButtonKind::Open);
}

} // namespace
