#pragma once
// The activities snapshot of a live class session (SessionActivities) and its stars (Stars), as
// JSON objects whose keys are the GraphQL field names, cut to what the viewer may see.
#include "devserver/domain/lesson_view.h"

#include <QJsonObject>

namespace vl::dev {

// The session's activities seen by `viewerId` (the lesson's viewer) at `nowMs`. No timer, pick,
// quick check or quiz run has been started in the local school, so those are none; staff get the
// lesson plan of the session's day; everyone gets the stars they may see.
QJsonObject sessionActivitiesJson(const SchoolStore& store, const LessonView& view, const QString& viewerId,
                                  qint64 nowMs);

// Stars of the session. Staff see every student's count and every star; a student sees their own
// count, and the others' only while the visibility is ALL (nothing while it is OFF).
QJsonObject starsJson(const SchoolStore& store, const LessonView& view, const QString& viewerId);

} // namespace vl::dev
