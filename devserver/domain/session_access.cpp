/*
 * Both checks use the lesson that lessonOfSession finds for the session and account; hosting also
 * asks lessonViewAt whether the room is open.
 */
#include "devserver/domain/session_access.h"

#include "devserver/domain/day_schedule.h"
#include "devserver/domain/lesson_view.h"

namespace vl::dev {

bool mayWatchSession(const SchoolStore& store, const QString& accountId, const QString& sessionId) {
    const std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId, accountId);
    // A lesson can be found without a role for the account, as for a parent; such accounts may not
    // watch.
    return lesson && lesson->role.has_value();
}

bool isSessionHost(const SchoolStore& store, const QString& accountId, const QString& sessionId, qint64 nowMs) {
    std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId, accountId);
    if (!lesson || lesson->role != ClassRole::MainTeacher) return false;
    return lessonViewAt(store, std::move(*lesson), nowMs).moment.open;
}

} // namespace vl::dev
