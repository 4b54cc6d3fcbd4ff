/*
 * Tests the poll interval on answers built from evening() lessons in chosen entry states,
 * including a live next lesson alone and the drop back once a card ends.
 */
#include "day/poll_interval.h"

#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// Each listed state becomes one of today's lessons; a given next state becomes the next lesson,
// otherwise there is none.
MyDay answer(std::initializer_list<EntryState> today, std::optional<EntryState> next = std::nullopt) {
    MyDay day;
    day.date = QStringLiteral("2026-09-28");
    day.enrolled = true;
    for (EntryState s : today) day.lessons << evening(s);
    if (next) day.next = evening(*next);
    return day;
}

TEST(PollInterval, LiveEntryStatesPollEveryTenSeconds) {
    struct Case {
        const char* name;
        MyDay day;
        qint64 interval;
    };
    // NotYet, Ended, NoLessonToday and Unknown are not live, so those days keep the 60 s interval.
    const Case cases[] = {
        {"one open card", answer({EntryState::NotYet, EntryState::Open}), 10'000},
        {"room locked", answer({EntryState::RoomLocked}), 10'000},
        {"removed", answer({EntryState::Removed}), 10'000},
        {"next lesson open", answer({}, EntryState::Open), 10'000},
        {"next lesson removed", answer({EntryState::Ended}, EntryState::Removed), 10'000},
        {"quiet day", answer({EntryState::NotYet, EntryState::Ended, EntryState::NoLessonToday}, EntryState::NotYet), 60'000},
        {"unknown states", answer({EntryState::Unknown}), 60'000},
        {"no lessons", answer({}), 60'000},
    };
    for (const Case& c : cases) EXPECT_EQ(pollIntervalMs(c.day), c.interval) << c.name;
    // With no answer yet the normal rate applies.
    EXPECT_EQ(pollIntervalMs(std::nullopt), kMyDayPollMs);
}

TEST(PollInterval, FallsBackWhenTheOpenCardEnds) {
    EXPECT_EQ(pollIntervalMs(answer({EntryState::Open})), kMyDayLivePollMs);
    EXPECT_EQ(pollIntervalMs(answer({EntryState::Ended})), kMyDayPollMs);
}

} // namespace
