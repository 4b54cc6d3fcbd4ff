#pragma once
// The school's answers about lessons and class sessions as JSON objects whose keys are the GraphQL
// field names.
#include "devserver/domain/lesson_view.h"

#include <QJsonObject>
#include <QJsonValue>

namespace vl::dev {

// RoomPerson { id, fullName, givenName, locked, gender }, or null without an account.
QJsonValue roomPersonJson(const Account* account);

// The subject link that the class shares ("https://<school>.velinora.vn/edu/l/<slug>").
QString subjectLink(const Subject& subject);

// Lesson (LessonFields).
QJsonObject lessonJson(const SchoolStore& store, const LessonView& view);

// ClassSession (ClassSessionFields) of a lesson whose session exists, seen by the lesson's viewer.
QJsonObject classSessionJson(const SchoolStore& store, const LessonView& view);

// RoomEntry of `subject` for a viewer with `role`: the lesson chosen for entering (none: no
// lesson today) and the subject's next lesson after it.
QJsonObject roomEntryJson(const SchoolStore& store, const Subject& subject, ClassRole role,
                          const std::optional<LessonView>& lesson, const std::optional<ScheduledLesson>& next);

// SessionPlanItem.
QJsonObject planItemJson(const SessionPlanItem& item);

// SessionPlan; `plan` null gives the empty plan of (subject, date).
QJsonObject sessionPlanJson(const QString& subjectId, const QString& date, const SessionPlan* plan);

} // namespace vl::dev
