#pragma once
// Whether the viewer may author quizzes ("Quiz của tôi"): only teacher accounts; a teacher who,
// once today and the next seven days are known without errors, is main teacher of none of those
// lessons but assistant of some, may not. A teacher with no lessons at all, or whose schedule
// could not be read, is let in (the server enforces the rule anyway).
#include "day/lesson.h"

#include <QList>
#include <QString>
#include <optional>

namespace vl::day {

enum class QuizAuthoring { Unknown, Allowed, Denied };

struct QuizAccessInput {
    std::optional<QString> accountKind;          // the viewer's kind; none while unknown
    std::optional<MyDay> today;                  // none while unknown
    std::optional<QList<MyDay>> upcoming;        // none while unknown
    bool scheduleFailed = false;                 // a read of today or the coming days failed
};

QuizAuthoring quizAuthoring(const QuizAccessInput& input);

} // namespace vl::day
