#pragma once
// The record of an ended session (SessionRecord) as JSON objects whose keys are the GraphQL field
// names: its header, and the attendance and stars made from what was recorded while it ran.
#include "devserver/domain/lesson_view.h"

#include <QJsonObject>

namespace vl::dev {

// SessionHeader of an ended session's record.
QJsonObject sessionHeaderJson(const SchoolStore& store, const LessonView& view, RecordStatus status);

// The summary numbers (AttendanceSummary) of the session's class.
QJsonObject attendanceSummaryJson(const SchoolStore& store, const LessonView& view);

// SessionRecord for the lesson's viewer, whose account is `viewerId`: staff get the teaching cut
// (summary once built, the staff rows and every student's row); a student gets their own row only.
QJsonObject sessionRecordJson(const SchoolStore& store, const LessonView& view, RecordStatus status,
                              const QString& viewerId);

} // namespace vl::dev
