/*
 * Decides whether the quiz entry shows, using only today's and the coming days' schedules, either
 * of which may be unknown. A main-teacher lesson in a known answer gives true; false needs both
 * answers; otherwise the result is nullopt. Assistant lessons play no part.
 */
#include "day/quiz_entry.h"

#include <algorithm>

namespace vl::day {
namespace {

bool teaches(const MyDay& day) {
    return std::any_of(day.lessons.begin(), day.lessons.end(),
                       [](const Lesson& l) { return l.role == ClassRole::MainTeacher; });
}

} // namespace

std::optional<bool> showsQuizEntry(const std::optional<MyDay>& today, const std::optional<QList<MyDay>>& upcoming) {
    if (today && teaches(*today)) return true;
    if (upcoming && std::any_of(upcoming->begin(), upcoming->end(), teaches)) return true;
    if (today && upcoming) return false;
    return std::nullopt;
}

} // namespace vl::day
