/*
 * Decides quiz authoring from the account kind and the two schedule answers, either of which may
 * still be missing. The checks run in a fixed order so that a known answer decides as early as
 * possible. Unknown comes back only while a missing answer could still change the result.
 */
#include "day/quiz_access.h"

#include <algorithm>

namespace vl::day {
namespace {

bool hasRole(const MyDay& day, ClassRole role) {
    return std::any_of(day.lessons.begin(), day.lessons.end(), [role](const Lesson& l) { return l.role == role; });
}

bool anyDayHas(const std::optional<MyDay>& today, const std::optional<QList<MyDay>>& upcoming, ClassRole role) {
    if (today && hasRole(*today, role)) return true;
    return upcoming && std::any_of(upcoming->begin(), upcoming->end(), [role](const MyDay& d) { return hasRole(d, role); });
}

} // namespace

QuizAuthoring quizAuthoring(const QuizAccessInput& input) {
    if (!input.accountKind) return QuizAuthoring::Unknown;
    if (*input.accountKind != QLatin1String("TEACHER")) return QuizAuthoring::Denied;
    // A main-teacher lesson in either answer decides at once.
    if (anyDayHas(input.today, input.upcoming, ClassRole::MainTeacher)) return QuizAuthoring::Allowed;
    // A failed read allows at once instead of leaving the result Unknown, which a missing answer
    // would otherwise keep it.
    if (input.scheduleFailed) return QuizAuthoring::Allowed;
    // Denial needs both answers. An assistant lesson today cannot deny while the coming days could
    // still hold a main-teacher lesson.
    if (!input.today || !input.upcoming) return QuizAuthoring::Unknown;
    // Both answers are known and neither holds a main-teacher lesson: any assistant lesson denies,
    // while no lessons at all allow.
    return anyDayHas(input.today, input.upcoming, ClassRole::Assistant) ? QuizAuthoring::Denied
                                                                         : QuizAuthoring::Allowed;
}

} // namespace vl::day
