/*
 * Works out a lesson's status and entry button at an instant, from its start and end instants, the
 * server's entry state and `nowMs`. displayStatus corrects clockStatus, and entryButton relies on
 * opensAtMs.
 */
#include "day/lesson_state.h"

#include "common/school_time.h"

namespace vl::day {

LessonStatus clockStatus(const Lesson& lesson, qint64 nowMs) {
    if (lesson.endsAtMs && nowMs >= *lesson.endsAtMs) return LessonStatus::Done;
    if (!lesson.startsAtMs || nowMs < *lesson.startsAtMs) return LessonStatus::Upcoming;
    return LessonStatus::Ongoing;
}

LessonStatus displayStatus(const Lesson& lesson, qint64 nowMs) {
    if (lesson.entry.state == EntryState::Ended) return LessonStatus::Done;
    const LessonStatus byClock = clockStatus(lesson, nowMs);
    // The server's Open overrides an end already passed by the clock, so the card stays ongoing.
    if (byClock == LessonStatus::Done && lesson.entry.state == EntryState::Open) return LessonStatus::Ongoing;
    return byClock;
}

std::optional<qint64> opensAtMs(const Lesson& lesson) {
    if (lesson.entry.opensAtMs) return lesson.entry.opensAtMs;
    if (lesson.startsAtMs) return *lesson.startsAtMs - kOpenBeforeMs;
    return std::nullopt;
}

EntryButton entryButton(const Lesson& lesson, qint64 nowMs) {
    using Kind = EntryButton::Kind;
    switch (lesson.entry.state) {
    case EntryState::Ended:
    case EntryState::NoLessonToday: return {};
    case EntryState::Open: return {Kind::Open, {}, 0};
    // NotYet, RoomLocked, Removed and Unknown fall through and go by the opening instant.
    default: break;
    }
    const std::optional<qint64> opens = opensAtMs(lesson);
    if (!opens) return {};
    if (*opens <= nowMs) return {Kind::Open, {}, 0};
    const qint64 left = *opens - nowMs;
    // Rounds up to whole minutes: 61 seconds left gives 2 and 1 ms gives 1.
    const int minutes = int((left + kMsPerMinute - 1) / kMsPerMinute);
    return {Kind::Locked, clockText(*opens), qMax(1, minutes)};
}

} // namespace vl::day
