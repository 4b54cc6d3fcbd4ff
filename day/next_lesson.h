#pragma once
// The sentence that names the next lesson after today:
// "ngày kia (Thứ Tư 30/9) lúc 19:00 — Tiếng Anh · 3A".
#include "day/lesson.h"

#include <QString>
#include <optional>

namespace vl::day {

// `today` is "YYYY-MM-DD". Tomorrow and the day after are named as such with the day in
// parentheses; any other day by its weekday and day-month alone.
QString nextLessonSentence(const Lesson& lesson, const QString& today);

// The line under "no lessons today": "Buổi tiếp theo: …", or "Chưa có buổi nào sắp tới."
QString nextLessonLine(const std::optional<Lesson>& next, const QString& today);

} // namespace vl::day
