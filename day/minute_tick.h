#pragma once
// My Day's "now" moves on the whole minutes of the clock, the instants at which the minutes left
// before a room opens ("Còn N phút") and the card states change.
#include <QtGlobal>

namespace vl::day {

inline constexpr qint64 kMinuteTickMs = 60'000;

// Milliseconds from `nowMs` (since the epoch) to the next whole minute; a full minute when `nowMs`
// is on one. The school's zone is a whole number of hours from UTC, so its minutes are UTC's.
qint64 msToNextMinute(qint64 nowMs);

} // namespace vl::day
