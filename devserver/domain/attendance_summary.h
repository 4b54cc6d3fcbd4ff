#pragma once
// The attendance numbers of a session's record, made from its recorded facts: who came, when, who
// left before the end, and the stars the class earned.
#include "devserver/domain/session_facts.h"

#include <QStringList>

namespace vl::dev {

// A first arrival more than this after the start is late.
inline constexpr qint64 kLateAfterMs = 5 * 60'000;
// A student whose last stay ended more than this before the session's end left early.
inline constexpr qint64 kLeftEarlyBeforeMs = 5 * 60'000;

enum class Arrival { Absent, Early, Late, OnTime };
QString enumName(Arrival value);

// From one student's stays: none → absent; a first join before the start → early; up to
// kLateAfterMs after it → on time; later → late.
Arrival arrivalOf(const std::vector<AttendanceInterval>& stays, qint64 startsAtMs);
// True when the student came, every stay is closed and the last one ended more than
// kLeftEarlyBeforeMs before `endAtMs` (the session's end: its scheduled end, or an earlier end).
bool leftEarly(const std::vector<AttendanceInterval>& stays, qint64 endAtMs);

// One person's attendance in a session that started at `startsAtMs` and ended at `endAtMs`.
struct PersonAttendance {
    Arrival arrival = Arrival::Absent;
    std::optional<int> lateMinutes;       // late: minutes after the start, rounded up
    std::optional<int> leftEarlyMinutes;  // left early: minutes before the end, rounded up
    std::optional<qint64> firstArrivalAtMs;
    std::optional<qint64> lastLeftAtMs;   // none while still inside
    int secondsInClass = 0;               // time inside up to the end

    bool present() const { return arrival != Arrival::Absent; }
};
PersonAttendance attendanceOf(const std::vector<AttendanceInterval>& stays, qint64 startsAtMs, qint64 endAtMs);

struct AttendanceSummary {
    int totalStudents = 0;
    int present = 0;
    int early = 0;
    int onTime = 0;
    int late = 0;
    int leftEarly = 0;
    int absent = 0;
    int starsTotal = 0;

    bool operator==(const AttendanceSummary&) const = default;
};

// The numbers of the class `studentIds` in session `sessionId`; staff and strangers do not count.
AttendanceSummary attendanceSummary(const SessionFacts& facts, const QString& sessionId, const QStringList& studentIds,
                                    qint64 startsAtMs, qint64 endAtMs);

} // namespace vl::dev
