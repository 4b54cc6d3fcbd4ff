/*
 * Derives attendance from a student's stays, the join and leave intervals recorded for a session.
 * arrivalOf and leftEarly classify one student; attendanceOf adds first arrival, last leave, time
 * inside and rounded minutes for one person. attendanceSummary tallies the listed students from
 * SessionFacts and sums their stars.
 */
#include "devserver/domain/attendance_summary.h"

#include "common/school_time.h"

#include <algorithm>

namespace vl::dev {

QString enumName(Arrival value) {
    switch (value) {
    case Arrival::Absent: return QStringLiteral("ABSENT");
    case Arrival::Early: return QStringLiteral("EARLY");
    case Arrival::Late: return QStringLiteral("LATE");
    case Arrival::OnTime: return QStringLiteral("ON_TIME");
    }
    // Reached only for a value outside the listed enumerators, which gets an empty name.
    return {};
}

Arrival arrivalOf(const std::vector<AttendanceInterval>& stays, qint64 startsAtMs) {
    if (stays.empty()) return Arrival::Absent;
    // The earliest join counts whatever the order of the stays: stays joined at minute 20 and
    // minute 1 give minute 1.
    const qint64 first = std::min_element(stays.begin(), stays.end(), [](const auto& a, const auto& b) {
                             return a.joinedAtMs < b.joinedAtMs;
                         })->joinedAtMs;
    if (first < startsAtMs) return Arrival::Early;
    // The boundary is inclusive: exactly five minutes after the start is on time, one millisecond
    // later is late.
    if (first <= startsAtMs + kLateAfterMs) return Arrival::OnTime;
    return Arrival::Late;
}

bool leftEarly(const std::vector<AttendanceInterval>& stays, qint64 endAtMs) {
    if (stays.empty()) return false;
    qint64 lastLeft = 0;
    for (const AttendanceInterval& stay : stays) {
        // Any open stay means the student is still inside, so they never count as having left
        // early.
        if (!stay.leftAtMs) return false;  // still inside
        lastLeft = std::max(lastLeft, *stay.leftAtMs);
    }
    // With the end at minute 40, a last leave at minute 35 is not early (35 < 35 is false), and
    // one at minute 30 is.
    return lastLeft < endAtMs - kLeftEarlyBeforeMs;
}

PersonAttendance attendanceOf(const std::vector<AttendanceInterval>& stays, qint64 startsAtMs, qint64 endAtMs) {
    PersonAttendance out;
    out.arrival = arrivalOf(stays, startsAtMs);
    if (stays.empty()) return out;
    qint64 inside = 0;
    bool stillInside = false;
    qint64 lastLeft = 0;
    for (const AttendanceInterval& stay : stays) {
        out.firstArrivalAtMs = std::min(out.firstArrivalAtMs.value_or(stay.joinedAtMs), stay.joinedAtMs);
        stillInside = stillInside || !stay.leftAtMs;
        if (stay.leftAtMs) lastLeft = std::max(lastLeft, *stay.leftAtMs);
        // Open stays count up to endAtMs and closed ones are cut off at it; a stay that starts
        // after endAtMs adds 0 rather than a negative amount.
        inside += std::max<qint64>(0, std::min(stay.leftAtMs.value_or(endAtMs), endAtMs) - stay.joinedAtMs);
    }
    if (!stillInside) out.lastLeftAtMs = lastLeft;
    // Whole seconds, truncated: 59.9 seconds inside gives 59.
    out.secondsInClass = int(inside / 1000);
    // Rounds up to whole minutes: a first join 5 min 1 ms after the start gives 6 late minutes.
    const auto minutesUp = [&](qint64 ms) { return int((ms + kMsPerMinute - 1) / kMsPerMinute); };
    if (out.arrival == Arrival::Late) out.lateMinutes = minutesUp(*out.firstArrivalAtMs - startsAtMs);
    // lastLeft is the latest end among closed stays; leftEarly is true only when every stay is
    // closed, so it then holds the real last leave.
    if (leftEarly(stays, endAtMs)) out.leftEarlyMinutes = minutesUp(endAtMs - lastLeft);
    return out;
}

AttendanceSummary attendanceSummary(const SessionFacts& facts, const QString& sessionId, const QStringList& studentIds,
                                    qint64 startsAtMs, qint64 endAtMs) {
    AttendanceSummary summary;
    summary.totalStudents = int(studentIds.size());
    for (const QString& student : studentIds) {
        const std::vector<AttendanceInterval> stays = facts.intervalsOf(sessionId, student);
        switch (arrivalOf(stays, startsAtMs)) {
        case Arrival::Absent: ++summary.absent; break;
        case Arrival::Early: ++summary.early; break;
        case Arrival::OnTime: ++summary.onTime; break;
        case Arrival::Late: ++summary.late; break;
        }
        if (leftEarly(stays, endAtMs)) ++summary.leftEarly;
        summary.starsTotal += facts.starsOf(sessionId, student);
    }
    // present is not counted directly but derived as total minus absent, so early, on-time and
    // late students add up to it.
    summary.present = summary.totalStudents - summary.absent;
    return summary;
}

} // namespace vl::dev
