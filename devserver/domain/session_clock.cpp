/*
 * Turns a lesson's times into a session window, then works out from that window, at a given
 * instant, whether the room is open, how the session ended, what a viewer finds, the record's
 * status and the lesson status to show. Callers build the window with sessionWindowOf and pass the
 * SessionMoment from sessionMomentAt on to entryStateOf. No function here keeps state. The
 * enumName overloads give the uppercase wire names.
 */
#include "devserver/domain/session_clock.h"

namespace vl::dev {

QString enumName(EntryState value) {
    switch (value) {
    case EntryState::Ended: return QStringLiteral("ENDED");
    case EntryState::NotYet: return QStringLiteral("NOT_YET");
    case EntryState::NoLessonToday: return QStringLiteral("NO_LESSON_TODAY");
    case EntryState::Open: return QStringLiteral("OPEN");
    case EntryState::Removed: return QStringLiteral("REMOVED");
    case EntryState::RoomLocked: return QStringLiteral("ROOM_LOCKED");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

QString enumName(RecordStatus value) {
    switch (value) {
    case RecordStatus::Abnormal: return QStringLiteral("ABNORMAL");
    case RecordStatus::Building: return QStringLiteral("BUILDING");
    case RecordStatus::Completed: return QStringLiteral("COMPLETED");
    case RecordStatus::NotStarted: return QStringLiteral("NOT_STARTED");
    }
    return {};
}

QString enumName(LessonClock value) {
    switch (value) {
    case LessonClock::Upcoming: return QStringLiteral("UPCOMING");
    case LessonClock::Ongoing: return QStringLiteral("ONGOING");
    case LessonClock::Done: return QStringLiteral("DONE");
    }
    return {};
}

SessionWindow sessionWindowOf(const LessonTime& lesson) {
    // Example: a 09:00 to 09:40 lesson with no opening time of its own opens at 08:45 and closes
    // by itself at 09:50.
    return {lesson.opensAtMs.value_or(lesson.startsAtMs - kOpenBeforeMs), lesson.startsAtMs, lesson.endsAtMs,
            lesson.endsAtMs + kAutoCloseAfterMs};
}

SessionMoment sessionMomentAt(const SessionWindow& window, bool held, const ClassSessionState& changed, qint64 nowMs) {
    SessionMoment moment;
    // Before opening, the moment stays all false and empty, even for a held session.
    if (nowMs < window.opensAtMs) return moment;
    moment.exists = held;
    // An end recorded by a teacher counts from its instant; otherwise the room closes by itself.
    if (held && changed.endedAtMs && *changed.endedAtMs < window.autoCloseAtMs) {
        if (nowMs >= *changed.endedAtMs) {
            moment.endedAtMs = changed.endedAtMs;
            moment.endedReason = changed.endedReason.value_or(EndedReason::Teacher);
            return moment;
        }
    } else if (nowMs >= window.autoCloseAtMs) {
        // A lesson nobody opened closes with no end time and no end reason.
        if (held) {
            moment.endedAtMs = window.autoCloseAtMs;
            moment.endedReason = EndedReason::Auto;
        }
        return moment;
    }
    moment.open = true;
    return moment;
}

EntryState entryStateOf(const SessionMoment& moment, qint64 nowMs, const SessionWindow& window, bool staff,
                        bool roomLocked) {
    if (nowMs < window.opensAtMs) return EntryState::NotYet;
    if (!moment.open) return EntryState::Ended;
    if (roomLocked && !staff) return EntryState::RoomLocked;
    return EntryState::Open;
}

RecordStatus recordStatusAt(qint64 endedAtMs, qint64 nowMs) {
    return nowMs < endedAtMs + kRecordBuildMs ? RecordStatus::Building : RecordStatus::Completed;
}

LessonClock lessonStatusOf(LessonClock byClock, EntryState entry) {
    if (entry == EntryState::Ended) return LessonClock::Done;
    // Example: at 09:45 the clock says Done, but the room is open until 09:50, so the lesson shows
    // as Ongoing.
    if (byClock == LessonClock::Done && entry == EntryState::Open) return LessonClock::Ongoing;
    return byClock;
}

} // namespace vl::dev
