#pragma once
// How often My Day re-reads the schedule: every 10 s while a room is open or a lock or removal
// may change soon, else every 60 s. Recomputed from every answer.
#include "day/lesson.h"

#include <optional>

namespace vl::day {

inline constexpr qint64 kMyDayLivePollMs = 10'000;
inline constexpr qint64 kMyDayPollMs = 60'000;

// True for OPEN, ROOM_LOCKED and REMOVED.
bool entryIsLive(EntryState state);

// 10 s when any of today's lessons or `next` has a live entry state; 60 s otherwise, and
// before any answer.
qint64 pollIntervalMs(const std::optional<MyDay>& answer);

} // namespace vl::day
