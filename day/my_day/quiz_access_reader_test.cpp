// The quiz gate's reader over the window's cache: the viewer's kind and the lessons of the week,
// as the router's quiz access.
#include "day/my_day/quiz_access_reader.h"

#include "day/my_day/my_day_test_fixture.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

using namespace testing;

class QuizAccessReaderTest : public ApiFixture {};

// The seven days after kToday, with nothing in them.
QJsonObject emptyWeek() {
    QJsonObject data;
    for (int i = 1; i <= 7; ++i) {
        const QString date = QDate(2026, 9, 28).addDays(i).toString(Qt::ISODate);
        data.insert(QStringLiteral("d%1").arg(i), dayJson({}, std::nullopt, true, date));
    }
    return data;
}

TEST_F(QuizAccessReaderTest, AnAssistantOfEveryLessonIsTurnedAwayOnceTheWeekIsKnown) {
    cache.write(QStringLiteral("ClassroomMe"), {}, meData());
    std::vector<frame::QuizAccess> reports;
    QuizAccessReader reader(api, [&](frame::QuizAccess access) { reports.push_back(access); });
    flush();
    EXPECT_EQ(reader.access(), frame::QuizAccess::Unknown);

    LessonSpec assisted{.subjectId = "subj-a", .className = "3A", .start = 8 * 60, .end = 9 * 60, .state = "OPEN"};
    assisted.role = "ASSISTANT";
    answerData("ClassroomMyDay", myDayData({assisted}));
    EXPECT_EQ(reader.access(), frame::QuizAccess::Unknown) << "the coming days are not known yet";
    answerData("ClassroomUpcomingDays", emptyWeek());
    EXPECT_EQ(reader.access(), frame::QuizAccess::Denied);
    EXPECT_EQ(reports, (std::vector<frame::QuizAccess>{frame::QuizAccess::Denied}));
}

TEST_F(QuizAccessReaderTest, AFailedScheduleLetsTheTeacherIn) {
    cache.write(QStringLiteral("ClassroomMe"), {}, meData());
    QuizAccessReader reader(api, [](frame::QuizAccess) {});
    flush();
    answer("ClassroomMyDay", api::testing::FakeTransport::unreachable());
    EXPECT_EQ(reader.access(), frame::QuizAccess::Allowed);
}

} // namespace
} // namespace vl::day
