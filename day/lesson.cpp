/*
 * Small rules over a Lesson: which name a card shows, which key tells cards apart, and which roles
 * prepare.
 */
#include "day/lesson.h"

namespace vl::day {

QString lessonName(const Lesson& lesson) {
    // Only the blank test trims: a title of spaces falls back to the subject name, but a real
    // title is returned untrimmed.
    return lesson.title.trimmed().isEmpty() ? lesson.subjectName : lesson.title;
}

QString cardKey(const Lesson& lesson) {
    return lesson.channelSessionId.isEmpty() ? lesson.subjectId : lesson.channelSessionId;
}

bool rolePrepares(ClassRole role) { return role == ClassRole::MainTeacher || role == ClassRole::Assistant; }

} // namespace vl::day
