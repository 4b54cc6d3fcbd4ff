#pragma once
// Whether the top bar offers "Quiz của tôi": a teacher account that is main teacher of at least
// one lesson today or in the seven days after.
#include "day/lesson.h"

#include <QList>
#include <optional>

namespace vl::day {

// nullopt while that is not known yet (the entry stays hidden): a main-teacher lesson in either
// answer decides at once; "no" needs both answers.
std::optional<bool> showsQuizEntry(const std::optional<MyDay>& today, const std::optional<QList<MyDay>>& upcoming);

} // namespace vl::day
