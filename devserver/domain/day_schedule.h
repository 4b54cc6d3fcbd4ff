#pragma once
// The lessons people see: the weekly lessons of their subjects and the sessions partner channels
// made for those subjects, each with the id of its class session.
#include "devserver/domain/school_store.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::dev {

struct ScheduledLesson {
    const Subject* subject = nullptr;
    const SchoolClass* schoolClass = nullptr;
    std::optional<ClassRole> role;  // the viewer's role; none when the viewer is not in the subject
    LessonTime time;
    const ChannelSession* channel = nullptr;  // null for the school's own lessons
    QString sessionId;  // the id its class session has, or will have once opened
    bool held = true;   // false: nobody opened it and it ends without a class session
};

// How far ahead the next lesson is looked for.
inline constexpr int kNextLessonDays = 60;

// "cs-<subjectId>-<yyyyMMdd>-<HHmm>": the class session of a weekly lesson.
QString schoolSessionId(const QString& subjectId, const LessonTime& time);

// The school day `days` after `day` (before, when negative); empty when `day` is not a date.
QString addDays(const QString& day, int days);

// The lessons of `subject` on `day`, earliest first; channel sessions only when asked for.
std::vector<ScheduledLesson> subjectLessonsOn(const SchoolStore& store, const Subject& subject,
                                              std::optional<ClassRole> role, const QString& day, bool withChannel);

// The account's lessons on `day` in every subject it teaches, assists or learns, earliest first.
std::vector<ScheduledLesson> accountLessonsOn(const SchoolStore& store, const QString& accountId, const QString& day);

// The account's first lesson on a day after `day` (up to kNextLessonDays ahead).
std::optional<ScheduledLesson> nextLessonAfterDay(const SchoolStore& store, const QString& accountId, const QString& day);

// The subject's first lesson that starts after `afterMs`, from the school day `fromDay` on.
std::optional<ScheduledLesson> nextSubjectLesson(const SchoolStore& store, const Subject& subject,
                                                 std::optional<ClassRole> role, const QString& fromDay, qint64 afterMs);

// The lesson whose class session has this id, seen by `accountId`; none for an unknown id.
std::optional<ScheduledLesson> lessonOfSession(const SchoolStore& store, const QString& sessionId,
                                               const QString& accountId);

} // namespace vl::dev
