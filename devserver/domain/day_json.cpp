/*
 * Builds the JSON answers for a school day: a scheduled lesson, a live class session, the
 * room-entry view of a subject and a session plan. Each builder reads a LessonView, which bundles
 * the lesson, its window, its moment and the staff's stored changes, plus lookups in the store for
 * accounts, room joins and prep boards. Fields the dev server does not model are filled with fixed
 * values, so the answer always carries every key of the schema's shape.
 */
#include "devserver/domain/day_json.h"

#include "devserver/domain/board_json.h"
#include "devserver/domain/domain_json.h"

#include <QJsonArray>
#include <algorithm>

namespace vl::dev {
namespace {

// The preparation board of the lesson's (subject, day), for its staff only.
QJsonValue prepBoardOf(const SchoolStore& store, const LessonView& view) {
    // Non-staff viewers always get null here, even when a board exists.
    if (!view.staff()) return QJsonValue::Null;
    const PrepBoard* board = store.prepBoard(view.lesson.subject->id, view.lesson.time.date);
    return board ? QJsonValue(prepBoardJson(*board)) : QJsonValue(QJsonValue::Null);
}

int studentCount(const LessonView& view) {
    // A lesson with no class counts zero students instead of failing.
    return view.lesson.schoolClass ? int(view.lesson.schoolClass->studentIds.size()) : 0;
}

} // namespace

QJsonValue roomPersonJson(const Account* account) {
    // A missing account, such as an empty assistant id, becomes null rather than an empty object.
    if (!account) return QJsonValue::Null;
    return QJsonObject{
        {"id", account->id},
        {"fullName", account->fullName},
        {"givenName", account->givenName()},
        {"locked", account->locked},
        {"gender", account->gender ? QJsonValue(enumName(*account->gender)) : QJsonValue(QJsonValue::Null)},
    };
}

QString subjectLink(const Subject& subject) {
    // The link is built from the subject's school code and slug only, so two subjects with the
    // same slug in one school would share it.
    return QStringLiteral("https://%1.velinora.vn/edu/l/%2").arg(subject.schoolCode, subject.slug);
}

QJsonObject lessonJson(const SchoolStore& store, const LessonView& view) {
    const ScheduledLesson& l = view.lesson;
    // A lesson either comes from a channel or from the school timetable; without a channel, the
    // channel's id, title and name are all null and the source is SCHOOL.
    const ChannelSession* channel = l.channel;
    return {
        {"subjectId", l.subject->id},
        {"subjectName", l.subject->name},
        {"className", l.schoolClass ? l.schoolClass->name : QString()},
        {"channelSessionId", channel ? QJsonValue(channel->id) : QJsonValue(QJsonValue::Null)},
        {"title", channel ? orNull(channel->title) : QJsonValue(QJsonValue::Null)},
        {"source", channel ? QStringLiteral("CHANNEL") : QStringLiteral("SCHOOL")},
        {"channelName", channel ? orNull(channel->channelName) : QJsonValue(QJsonValue::Null)},
        {"date", l.time.date},
        {"startTime", l.time.startTime},
        {"endTime", l.time.endTime},
        {"startsAt", isoTime(l.time.startsAtMs)},
        {"endsAt", isoTime(l.time.endsAtMs)},
        {"status", enumName(view.status)},
        {"role", l.role ? QJsonValue(enumName(*l.role)) : QJsonValue(QJsonValue::Null)},
        {"linkSlug", l.subject->slug},
        {"teacher", roomPersonJson(store.account(l.subject->teacherId))},
        {"entry", QJsonObject{{"state", enumName(view.entry)},
                              {"opensAt", isoTime(view.window.opensAtMs)},
                              {"sessionId", view.hasSession() ? QJsonValue(l.sessionId) : QJsonValue(QJsonValue::Null)}}},
        {"prepBoard", prepBoardOf(store, view)},
    };
}

// Students of the class holding a place in the session's room.
static int inRoomStudents(const SchoolStore& store, const LessonView& view) {
    // A lesson with no class has no students to count.
    if (!view.lesson.schoolClass) return 0;
    int n = 0;
    for (const QString& id : view.lesson.schoolClass->studentIds)
        if (store.rooms().joinOf(view.lesson.sessionId, id)) ++n;
    return n;
}

QJsonObject classSessionJson(const SchoolStore& store, const LessonView& view) {
    const ScheduledLesson& l = view.lesson;
    const ClassSessionState& changed = view.changed;
    // Status depends only on whether the moment has an end time, so a session is OPEN from opening
    // until it ends.
    const bool ended = view.moment.endedAtMs.has_value();
    return {
        {"id", l.sessionId},
        {"subjectId", l.subject->id},
        {"subjectName", l.subject->name},
        {"className", l.schoolClass ? l.schoolClass->name : QString()},
        {"language", l.subject->language},
        {"startsAt", isoTime(view.window.startsAtMs)},
        {"endsAt", isoTime(view.window.endsAtMs)},
        {"opensAt", isoTime(view.window.opensAtMs)},
        {"autoCloseAt", isoTime(view.window.autoCloseAtMs)},
        {"status", ended ? QStringLiteral("ENDED") : QStringLiteral("OPEN")},
        {"endedAt", timeOrNull(view.moment.endedAtMs)},
        {"endedReason", view.moment.endedReason ? QJsonValue(enumName(*view.moment.endedReason)) : QJsonValue(QJsonValue::Null)},
        {"teacher", roomPersonJson(store.account(l.subject->teacherId))},
        {"assistant", roomPersonJson(l.subject->assistantId.isEmpty() ? nullptr : store.account(l.subject->assistantId))},
        {"teacherPresent", store.rooms().joinOf(l.sessionId, l.subject->teacherId) != nullptr},
        {"inRoomStudents", inRoomStudents(store, view)},
        {"waitingCount", int(store.rooms().entries(l.sessionId, LobbyStatus::Waiting).size())},
        {"studentTotal", studentCount(view)},
        {"role", l.role ? QJsonValue(enumName(*l.role)) : QJsonValue(QJsonValue::Null)},
        {"link", subjectLink(*l.subject)},
        {"autoInvite", false},
        {"allowStudentScreenshare", false},
        {"allowStudentAnnotate", false},
        {"activeTurn", QJsonValue::Null},
        {"focusOn", false},
        {"focusChangedAt", QJsonValue::Null},
        {"captureBlock", false},
        {"watermark", QJsonValue::Null},
        {"handPinVisibility", QStringLiteral("EVERYONE")},
        {"stageAccount", QJsonValue::Null},
        {"micPolicy", enumName(changed.micPolicy)},
        {"micPolicyVersion", changed.micPolicyVersion},
        {"roomLocked", changed.roomLocked},
        {"controller", QJsonValue::Null},
        {"hostLostAt", QJsonValue::Null},
        {"chatEnabled", true},
        {"directScope", QStringLiteral("TEACHERS")},
        {"directEnabled", true},
        {"chatVersion", 0},
        {"chatSeq", 0},
        {"screenShare", QJsonValue::Null},
        {"shareVersion", 0},
        {"groupsStatus", QJsonValue::Null},
        {"groupsVersion", 0},
        {"spotlight", QJsonValue::Null},
        {"board", QJsonValue::Null},
    };
}

namespace {

// Grades up to 2 get G1_2, 3 to 5 get G3_5, and the rest G6_12. A missing class gives grade 0 and
// so G1_2.
QString boardUiLevelOf(int grade) {
    if (grade <= 2) return QStringLiteral("G1_2");
    if (grade <= 5) return QStringLiteral("G3_5");
    return QStringLiteral("G6_12");
}

// The bands are 1–3 LITTLE, 7–9 TEEN and 10 and up SENIOR; grades 4–6, and grade 0 or below, fall
// through to KID.
QString ageBandOf(int grade) {
    if (grade >= 1 && grade <= 3) return QStringLiteral("LITTLE");
    if (grade >= 7 && grade <= 9) return QStringLiteral("TEEN");
    if (grade >= 10) return QStringLiteral("SENIOR");
    return QStringLiteral("KID");
}

} // namespace

QJsonObject roomEntryJson(const SchoolStore& store, const Subject& subject, ClassRole role,
                          const std::optional<LessonView>& lesson, const std::optional<ScheduledLesson>& next) {
    const SchoolClass* schoolClass = store.schoolClass(subject.classId);
    const int grade = schoolClass ? schoolClass->grade : 0;
    // A pointer to a SessionWindow member picks which time to print, so one helper serves
    // startsAt, endsAt and opensAt; each is null when there is no lesson today.
    const auto timeOf = [&](qint64 SessionWindow::*field) {
        return lesson ? QJsonValue(isoTime((*lesson).window.*field)) : QJsonValue(QJsonValue::Null);
    };
    QJsonValue nextJson = QJsonValue::Null;
    if (next) {
        nextJson = QJsonObject{
            {"subjectId", subject.id},
            {"subjectName", subject.name},
            {"className", schoolClass ? schoolClass->name : QString()},
            {"date", next->time.date},
            {"startsAt", isoTime(next->time.startsAtMs)},
            {"endsAt", isoTime(next->time.endsAtMs)},
        };
    }
    return {
        {"state", enumName(lesson ? lesson->entry : EntryState::NoLessonToday)},
        {"role", enumName(role)},
        {"subjectId", subject.id},
        {"subjectName", subject.name},
        {"className", schoolClass ? schoolClass->name : QString()},
        {"language", subject.language},
        {"teacher", roomPersonJson(store.account(subject.teacherId))},
        {"assistant", roomPersonJson(subject.assistantId.isEmpty() ? nullptr : store.account(subject.assistantId))},
        {"startsAt", timeOf(&SessionWindow::startsAtMs)},
        {"endsAt", timeOf(&SessionWindow::endsAtMs)},
        {"opensAt", timeOf(&SessionWindow::opensAtMs)},
        {"session", lesson && lesson->hasSession() ? QJsonValue(classSessionJson(store, *lesson)) : QJsonValue(QJsonValue::Null)},
        {"next", nextJson},
        {"teacherPresent", lesson && store.rooms().joinOf(lesson->lesson.sessionId, subject.teacherId) != nullptr},
        {"link", subjectLink(subject)},
        {"boardUiLevel", boardUiLevelOf(grade)},
        {"boardUiLevelByGrade", boardUiLevelOf(grade)},
        {"boardUiLevelOverridden", false},
        {"grade", grade > 0 ? QJsonValue(grade) : QJsonValue(QJsonValue::Null)},
        {"gradeHint", QJsonValue::Null},
        {"subjectFamily", subject.family},
        {"ageBand", ageBandOf(grade)},
    };
}

// Quiz details are not modelled here, so every item reports zero quiz items and a quiz that is not
// ready.
QJsonObject planItemJson(const SessionPlanItem& item) {
    return {
        {"id", item.id},
        {"kind", item.kind},
        {"title", item.title},
        {"durationS", orNull(item.durationS)},
        {"quickCheckKind", orNull(item.quickCheckKind)},
        {"optionCount", orNull(item.optionCount)},
        {"shared", orNull(item.shared)},
        {"materialId", orNull(item.materialId)},
        {"done", item.done},
        {"quizId", orNull(item.quizId)},
        {"quizItemCount", 0},
        {"quizReady", false},
    };
}

// A missing plan still gives a full object: no items, a null updatedAt and an empty lesson title.
QJsonObject sessionPlanJson(const QString& subjectId, const QString& date, const SessionPlan* plan) {
    QJsonArray items;
    if (plan) {
        for (const SessionPlanItem& item : plan->items) items.append(planItemJson(item));
    }
    return {
        {"subjectId", subjectId},
        {"date", date},
        {"updatedAt", plan ? timeOrNull(plan->updatedAtMs) : QJsonValue(QJsonValue::Null)},
        {"lessonTitle", plan ? plan->lessonTitle : QString()},
        {"items", items},
    };
}

} // namespace vl::dev
