#pragma once
// The life of a lesson's class session told by the clock: its room opens 15 minutes before the
// start (or at the lesson's own opening time), closes by itself 10 minutes after the end unless a
// teacher ended it earlier, and its record is being built for 2 minutes after it ended.
#include "devserver/domain/class_sessions.h"
#include "devserver/domain/domain_enums.h"
#include "devserver/domain/timetable.h"

#include <optional>

namespace vl::dev {

inline constexpr qint64 kOpenBeforeMs = 15 * 60'000;
inline constexpr qint64 kAutoCloseAfterMs = 10 * 60'000;
inline constexpr qint64 kRecordBuildMs = 2 * 60'000;

enum class EntryState { Ended, NotYet, NoLessonToday, Open, Removed, RoomLocked };
enum class RecordStatus { Abnormal, Building, Completed, NotStarted };

QString enumName(EntryState value);
QString enumName(RecordStatus value);
QString enumName(LessonClock value);

struct SessionWindow {
    qint64 opensAtMs = 0;
    qint64 startsAtMs = 0;
    qint64 endsAtMs = 0;
    qint64 autoCloseAtMs = 0;
};

SessionWindow sessionWindowOf(const LessonTime& lesson);

// Where a lesson's session stands at one instant.
struct SessionMoment {
    bool exists = false;  // a class session was opened for the lesson
    bool open = false;    // the room can be entered now
    std::optional<qint64> endedAtMs;
    std::optional<EndedReason> endedReason;
};

// `held` is false for a lesson nobody opened: its room opens and closes on time, but no class
// session ever exists for it. `changed` is what teachers did to the session.
SessionMoment sessionMomentAt(const SessionWindow& window, bool held, const ClassSessionState& changed, qint64 nowMs);

// The entry state for a viewer: staff always enter an open room; a student finds a locked room
// locked.
EntryState entryStateOf(const SessionMoment& moment, qint64 nowMs, const SessionWindow& window, bool staff,
                        bool roomLocked);

// The record of a session that ended at `endedAtMs`.
RecordStatus recordStatusAt(qint64 endedAtMs, qint64 nowMs);

// The server's view of a lesson: by the clock, then an ended entry is done and a room still open
// after the end is ongoing.
LessonClock lessonStatusOf(LessonClock byClock, EntryState entry);

} // namespace vl::dev
