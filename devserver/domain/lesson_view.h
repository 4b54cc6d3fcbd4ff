#pragma once
// Where a scheduled lesson stands at one instant, for one viewer: its room, its class session and
// the state of its entry.
#include "devserver/domain/day_schedule.h"
#include "devserver/domain/session_clock.h"

namespace vl::dev {

struct LessonView {
    ScheduledLesson lesson;
    SessionWindow window;
    ClassSessionState changed;  // what teachers did to its session
    SessionMoment moment;
    EntryState entry = EntryState::NotYet;
    LessonClock status = LessonClock::Upcoming;  // the server's view, corrected by the entry

    bool staff() const { return lesson.role && *lesson.role != ClassRole::Student; }
    // The class session exists now (opened, and held).
    bool hasSession() const { return moment.exists; }
};

// The lesson of a day to enter: an open room first, else the next to open, else the last ended.
std::optional<LessonView> lessonToEnter(const std::vector<LessonView>& day);

LessonView lessonViewAt(const SchoolStore& store, ScheduledLesson lesson, qint64 nowMs);

} // namespace vl::dev
