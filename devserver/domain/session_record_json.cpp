/*
 * Builds the JSON of a session record from a LessonView and the store's session facts: a header,
 * attendance rows for each person and, once the record is built, a summary. Every row measures
 * attendance from the scheduled start to endOf, which is the earlier of the scheduled end and a
 * recorded end. Staff viewers get the teacher and assistant rows plus a row for every student of
 * the class. Anyone else gets only their own row and no summary.
 */
#include "devserver/domain/session_record_json.h"

#include "devserver/domain/attendance_summary.h"
#include "devserver/domain/domain_json.h"

#include <QJsonArray>
#include <algorithm>

namespace vl::dev {
namespace {

// The session's end for attendance: its scheduled end, or an earlier end by a teacher.
qint64 endOf(const LessonView& view) {
    // Example: a scheduled end at 09:40 and a teacher's end at 09:30 give 09:30. An automatic end
    // at 09:50 leaves 09:40, so time after the scheduled end is not counted.
    return std::min(view.window.endsAtMs, view.moment.endedAtMs.value_or(view.window.endsAtMs));
}

QStringList studentsOf(const LessonView& view) {
    // A lesson without its class gives no students, so the student rows and the totals are empty.
    return view.lesson.schoolClass ? view.lesson.schoolClass->studentIds : QStringList();
}

QJsonObject staffRowJson(const SchoolStore& store, const LessonView& view, const Account& account, const QString& role) {
    const std::vector<AttendanceInterval> stays = store.sessionFacts().intervalsOf(view.lesson.sessionId, account.id);
    // The same stays give both the attendance figures and the list of intervals below.
    const PersonAttendance a = attendanceOf(stays, view.window.startsAtMs, endOf(view));
    QJsonArray intervals;
    for (const AttendanceInterval& stay : stays) {
        intervals.append(QJsonObject{
            {"joinedAt", isoTime(stay.joinedAtMs)},
            {"leftAt", timeOrNull(stay.leftAtMs)},
            {"leftReason", stay.leftReason ? QJsonValue(enumName(*stay.leftReason)) : QJsonValue(QJsonValue::Null)},
            {"devicePlatform", QJsonValue::Null},
            {"viaLobby", false},
        });
    }
    return {
        {"accountId", account.id},
        {"displayName", account.fullName},
        {"role", role},
        {"gender", account.gender ? QJsonValue(enumName(*account.gender)) : QJsonValue(QJsonValue::Null)},
        {"arrival", enumName(a.arrival)},
        {"lateMinutes", orNull(a.lateMinutes)},
        {"leftEarlyMinutes", orNull(a.leftEarlyMinutes)},
        {"present", a.present()},
        {"firstArrivalAt", timeOrNull(a.firstArrivalAtMs)},
        {"lastLeftAt", timeOrNull(a.lastLeftAtMs)},
        {"intervals", intervals},
    };
}

QJsonObject studentRowJson(const SchoolStore& store, const LessonView& view, const QString& studentId) {
    const SessionFacts& facts = store.sessionFacts();
    const PersonAttendance a =
        attendanceOf(facts.intervalsOf(view.lesson.sessionId, studentId), view.window.startsAtMs, endOf(view));
    // An unknown student id still gets a row, with the id as its display name.
    const Account* student = store.account(studentId);
    return {
        {"studentId", studentId},
        {"displayName", student ? student->fullName : studentId},
        {"arrival", enumName(a.arrival)},
        {"lateMinutes", orNull(a.lateMinutes)},
        {"leftEarlyMinutes", orNull(a.leftEarlyMinutes)},
        {"present", a.present()},
        {"firstArrivalAt", timeOrNull(a.firstArrivalAtMs)},
        {"secondsInClass", a.secondsInClass},
        {"groupLabels", QJsonArray()},
        {"stars", facts.starsOf(view.lesson.sessionId, studentId)},
        {"transferredOut", false},
    };
}

} // namespace

QJsonObject sessionHeaderJson(const SchoolStore& store, const LessonView& view, RecordStatus status) {
    const ScheduledLesson& l = view.lesson;
    // The view must carry a subject, because it is used here without a check. A missing teacher
    // account gives null teacher fields.
    const Account* teacher = store.account(l.subject->teacherId);
    // It started with the first person in the room; without anyone, a few minutes before its start.
    qint64 startedAt = std::max(view.window.opensAtMs, view.window.startsAtMs - 5 * 60'000);
    const std::vector<AttendanceInterval>& stays = store.sessionFacts().intervals(l.sessionId);
    if (!stays.empty()) {
        // The earliest join by anyone replaces that default.
        startedAt = std::min_element(stays.begin(), stays.end(), [](const auto& a, const auto& b) {
                        return a.joinedAtMs < b.joinedAtMs;
                    })->joinedAtMs;
    }
    // The duration is given only once the session has ended. It is counted in whole seconds from
    // startedAt and is zero if the end came before the first join.
    const std::optional<qint64> endedAt = view.moment.endedAtMs;
    return {
        {"sessionId", l.sessionId},
        {"classId", l.subject->classId},
        {"className", l.schoolClass ? l.schoolClass->name : QString()},
        {"subjectId", l.subject->id},
        {"subjectName", l.subject->name},
        {"teacherId", teacher ? QJsonValue(teacher->id) : QJsonValue(QJsonValue::Null)},
        {"teacherName", teacher ? QJsonValue(teacher->fullName) : QJsonValue(QJsonValue::Null)},
        {"teacherGender", teacher && teacher->gender ? QJsonValue(enumName(*teacher->gender)) : QJsonValue(QJsonValue::Null)},
        {"scheduledStart", isoTime(view.window.startsAtMs)},
        {"scheduledEnd", isoTime(view.window.endsAtMs)},
        {"startedAt", isoTime(startedAt)},
        {"endedAt", timeOrNull(endedAt)},
        {"durationSeconds", endedAt ? QJsonValue(int(std::max<qint64>(0, *endedAt - startedAt) / 1000)) : QJsonValue(QJsonValue::Null)},
        {"status", enumName(status)},
        {"abnormalReason", QJsonValue::Null},
        {"legacyMissingData", false},
    };
}

QJsonObject attendanceSummaryJson(const SchoolStore& store, const LessonView& view) {
    // The totals use the same window as the rows, so summary and rows agree; rosterTotal repeats
    // totalStudents.
    const AttendanceSummary s = attendanceSummary(store.sessionFacts(), view.lesson.sessionId, studentsOf(view),
                                                  view.window.startsAtMs, endOf(view));
    return {
        {"totalStudents", s.totalStudents},
        {"present", s.present},
        {"early", s.early},
        {"onTime", s.onTime},
        {"late", s.late},
        {"leftEarly", s.leftEarly},
        {"absent", s.absent},
        {"starsTotal", s.starsTotal},
        {"rosterTotal", s.totalStudents},
    };
}

QJsonObject sessionRecordJson(const SchoolStore& store, const LessonView& view, RecordStatus status,
                              const QString& viewerId) {
    // Only a record that is still building counts as unbuilt; NOT_STARTED and ABNORMAL records
    // count as built here.
    const bool built = status != RecordStatus::Building;
    const bool staff = view.staff();
    QJsonArray staffRows;
    QJsonArray attendance;
    if (staff) {
        const Subject& subject = *view.lesson.subject;
        if (const Account* teacher = store.account(subject.teacherId))
            staffRows.append(staffRowJson(store, view, *teacher, QStringLiteral("TEACHER")));
        // An empty assistant id skips the lookup, so no ASSISTANT row appears.
        if (const Account* assistant = subject.assistantId.isEmpty() ? nullptr : store.account(subject.assistantId))
            staffRows.append(staffRowJson(store, view, *assistant, QStringLiteral("ASSISTANT")));
        for (const QString& student : studentsOf(view)) attendance.append(studentRowJson(store, view, student));
    } else {
        // A non-staff viewer gets only their own row, even when viewerId is not a student of the
        // class.
        attendance.append(studentRowJson(store, view, viewerId));
    }
    return {
        {"header", sessionHeaderJson(store, view, status)},
        {"view", staff ? QStringLiteral("TEACHING") : QStringLiteral("STUDENT_SELF")},
        {"summary", built && staff ? QJsonValue(attendanceSummaryJson(store, view)) : QJsonValue(QJsonValue::Null)},
        {"staff", staffRows},
        {"attendance", attendance},
    };
}

} // namespace vl::dev
