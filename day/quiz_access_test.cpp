/*
 * Tests quizAuthoring over a table of inputs, each named in the failure message. The cases cover
 * an unknown kind, non-teacher kinds, a main-teacher lesson on either side deciding alone,
 * assistant lessons with the week unknown and known, a teacher with no lessons, and a failed read.
 */
#include "day/quiz_access.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

// Builds an enrolled day holding one otherwise default lesson per listed role; an empty list gives
// a day with no lessons.
MyDay dayWith(std::initializer_list<ClassRole> roles) {
    MyDay day;
    day.enrolled = true;
    for (ClassRole role : roles) {
        Lesson lesson;
        lesson.role = role;
        day.lessons.append(lesson);
    }
    return day;
}

struct Case {
    const char* name;
    QuizAccessInput input;
    QuizAuthoring expected;
};

TEST(QuizAccess, TeachersWhoTeachNothingButAssistSomeAreTurnedAway) {
    const QString teacher = QStringLiteral("TEACHER");
    const auto main = ClassRole::MainTeacher;
    const auto assistant = ClassRole::Assistant;
    // The student and staff rows show that the kind is checked before the schedule: a main-teacher
    // day, or no schedule at all, still gives Denied. The "assistant today, week unknown" row
    // differs from the failed-read row only by scheduleFailed.
    const Case cases[] = {
        {"kind not known yet", {std::nullopt, dayWith({main}), QList<MyDay>{}, false}, QuizAuthoring::Unknown},
        {"a student account", {QStringLiteral("STUDENT"), dayWith({main}), QList<MyDay>{}, false}, QuizAuthoring::Denied},
        {"a staff account", {QStringLiteral("STAFF"), std::nullopt, std::nullopt, false}, QuizAuthoring::Denied},
        {"main teacher today decides before the coming days", {teacher, dayWith({assistant, main}), std::nullopt, false},
         QuizAuthoring::Allowed},
        {"main teacher later in the week", {teacher, std::nullopt, QList<MyDay>{dayWith({}), dayWith({main})}, false},
         QuizAuthoring::Allowed},
        {"assistant today, week unknown", {teacher, dayWith({assistant}), std::nullopt, false}, QuizAuthoring::Unknown},
        {"assistant of every lesson", {teacher, dayWith({assistant}), QList<MyDay>{dayWith({assistant})}, false},
         QuizAuthoring::Denied},
        {"no lessons at all", {teacher, dayWith({}), QList<MyDay>{dayWith({})}, false}, QuizAuthoring::Allowed},
        {"a failed read lets the teacher in", {teacher, dayWith({assistant}), std::nullopt, true},
         QuizAuthoring::Allowed},
    };
    for (const Case& c : cases) EXPECT_EQ(quizAuthoring(c.input), c.expected) << c.name;
}

} // namespace
} // namespace vl::day
