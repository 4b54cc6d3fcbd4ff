#pragma once
// Weekly timetables of class-subjects and the lessons they give on a school day. All days and
// clock times are the school's (Asia/Ho_Chi_Minh).
#include <QString>
#include <optional>
#include <vector>

namespace vl::dev {

struct WeeklySlot {
    int weekday = 1;      // 1 = Monday … 7 = Sunday
    int startMinute = 0;  // minutes after midnight
    int minutes = 35;     // length of the lesson
    QString onlyOn;       // "YYYY-MM-DD": a lesson on that day alone (the weekday is not used)
    QString skipOn;       // "YYYY-MM-DD": no lesson on that day
    std::optional<int> opensMinutesBefore;  // the lesson's own opening time, when it has one
};

struct LessonTime {
    QString date;       // "YYYY-MM-DD"
    QString startTime;  // "HH:mm"
    QString endTime;    // "HH:mm"
    qint64 startsAtMs = 0;
    qint64 endsAtMs = 0;
    std::optional<qint64> opensAtMs;  // the lesson's own opening instant, when it has one
};

enum class LessonClock { Upcoming, Ongoing, Done };

// The lessons of `weekly` on the school day `day`, earliest first; none when `day` is not a date.
std::vector<LessonTime> lessonTimesOn(const std::vector<WeeklySlot>& weekly, const QString& day);

// Seven slots, one on every weekday, starting at the clock time of `nowMs` (to the minute) moved
// by `offsetMinutes`, so that a timetable made at start-up has a lesson at that place every day.
std::vector<WeeklySlot> dailySlotsAround(qint64 nowMs, int offsetMinutes, int minutes);

// The lesson of `slot` on the school day `day`, if it gives one there.
std::optional<LessonTime> lessonTimeOn(const WeeklySlot& slot, const QString& day);

// "HH:mm" → minutes after midnight; nullopt for anything else.
std::optional<int> parseClockMinutes(const QString& text);

LessonClock lessonClockAt(const LessonTime& lesson, qint64 nowMs);

} // namespace vl::dev
