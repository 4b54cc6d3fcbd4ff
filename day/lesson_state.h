#pragma once
// The state of a lesson at an instant: by the clock, as the card shows it, and its entry button.
// Recomputed on every clock tick, so a card opens by itself at its opening time.
#include "day/lesson.h"

#include <QString>

namespace vl::day {

// Entry opens this long before the start when the server names no opening instant.
inline constexpr qint64 kOpenBeforeMs = 900'000;

// Before the start: upcoming; from the start until before the end: ongoing; from the end: done.
// Without a start the lesson is upcoming until its end; without an end it never ends by the clock.
LessonStatus clockStatus(const Lesson& lesson, qint64 nowMs);

// The clock's state corrected by the server's entry state: a session ended early is done, a room
// still open after the scheduled end is ongoing.
LessonStatus displayStatus(const Lesson& lesson, qint64 nowMs);

struct EntryButton {
    enum class Kind { None, Open, Locked };
    Kind kind = Kind::None;
    QString opensAt;      // Locked: the opening time, "HH:mm" at school
    int minutesLeft = 0;  // Locked: whole minutes until it opens, rounded up, at least 1
    bool operator==(const EntryButton&) const = default;
};

// The instant entry opens: the server's, else the start less kOpenBeforeMs; nullopt when the
// lesson has neither.
std::optional<qint64> opensAtMs(const Lesson& lesson);

// None for an ended session or a day without one; Open when the server says open or the opening
// instant has come; else Locked until the opening instant. A lesson with no known opening instant
// has no button.
EntryButton entryButton(const Lesson& lesson, qint64 nowMs);

} // namespace vl::day
