/*
 * Computes where a scheduled lesson stands at one instant by chaining the session clock functions.
 * These go in order: the room window from the lesson time, what teachers changed, the moment, the
 * entry state, then the status. It also picks which lesson of a day a viewer should enter.
 */
#include "devserver/domain/lesson_view.h"

namespace vl::dev {

LessonView lessonViewAt(const SchoolStore& store, ScheduledLesson lesson, qint64 nowMs) {
    LessonView view;
    view.window = sessionWindowOf(lesson.time);
    view.changed = store.classSessions().state(lesson.sessionId);
    // Reads the lesson's time, held flag and session id before it is moved into the view on the
    // next line.
    view.moment = sessionMomentAt(view.window, lesson.held, view.changed, nowMs);
    view.lesson = std::move(lesson);
    view.entry = entryStateOf(view.moment, nowMs, view.window, view.staff(), view.changed.roomLocked);
    view.status = lessonStatusOf(lessonClockAt(view.lesson.time, nowMs), view.entry);
    return view;
}

// Preference order: the first open or locked room, else the first not yet open, else the last of
// the day. An empty day gives nullopt.
std::optional<LessonView> lessonToEnter(const std::vector<LessonView>& day) {
    for (const LessonView& view : day)
        if (view.entry == EntryState::Open || view.entry == EntryState::RoomLocked) return view;
    for (const LessonView& view : day)
        if (view.entry == EntryState::NotYet) return view;
    if (!day.empty()) return day.back();
    return std::nullopt;
}

} // namespace vl::dev
