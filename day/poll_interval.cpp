/*
 * Picks My Day's re-read interval from the last answer: live when any of today's lessons or the
 * next lesson is in a live entry state, otherwise normal.
 */
#include "day/poll_interval.h"

#include <algorithm>

namespace vl::day {

bool entryIsLive(EntryState state) {
    return state == EntryState::Open || state == EntryState::RoomLocked || state == EntryState::Removed;
}

qint64 pollIntervalMs(const std::optional<MyDay>& answer) {
    if (!answer) return kMyDayPollMs;
    const bool live = std::any_of(answer->lessons.begin(), answer->lessons.end(),
                                  [](const Lesson& l) { return entryIsLive(l.entry.state); }) ||
                      (answer->next && entryIsLive(answer->next->entry.state));
    return live ? kMyDayLivePollMs : kMyDayPollMs;
}

} // namespace vl::day
