/*
 * Tests the body choice, heading sentence and greeting, and that the school's date names today
 * whatever the computer's zone. ProcessZone swaps the TZ variable and restores it on destruction.
 */
#include "day/my_day_heading.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"
#include "day/day_words.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ctime>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// Runs the process under another time zone for the lifetime of the guard.
class ProcessZone {
public:
    // Whether TZ was set is kept apart from its value, because an unset variable is restored by
    // unsetting it.
    explicit ProcessZone(const char* tz) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        // tzset makes the C library reread TZ; without it local-time conversions can keep the old
        // zone.
        tzset();
    }
    ~ProcessZone() {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

// Every lesson is the same evening() lesson; only the count and the enrolled flag vary.
MyDay dayWith(bool enrolled, int lessons) {
    MyDay day;
    day.date = QStringLiteral("2026-09-28");
    day.enrolled = enrolled;
    for (int i = 0; i < lessons; ++i) day.lessons << evening();
    return day;
}

TEST(MyDayHeading, BodyFirstMatchWins) {
    const MyDay lessons = dayWith(true, 2), empty = dayWith(true, 0), notEnrolled = dayWith(false, 0);
    struct Case {
        const char* name;
        MyDayBodyInput input;
        MyDayBody body;
    };
    // Each input lists loading, failed, parentAccount and day in field order; a present day beats
    // loading and failure, and parent is checked before enrollment.
    const Case cases[] = {
        {"first load", {true, false, false, nullptr}, MyDayBody::Loading},
        {"nothing asked yet", {false, false, false, nullptr}, MyDayBody::Loading},
        {"retrying after an error", {true, true, false, nullptr}, MyDayBody::Loading},
        {"error without data", {false, true, false, nullptr}, MyDayBody::Error},
        {"error keeps the last cards", {false, true, false, &lessons}, MyDayBody::Lessons},
        {"reload keeps the last cards", {true, false, false, &lessons}, MyDayBody::Lessons},
        {"parent", {false, false, true, &lessons}, MyDayBody::Parent},
        {"parent still loading", {true, false, true, nullptr}, MyDayBody::Loading},
        {"not enrolled", {false, false, false, &notEnrolled}, MyDayBody::NotEnrolled},
        {"no lessons today", {false, false, false, &empty}, MyDayBody::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(myDayBody(c.input), c.body);
    }
}

TEST(MyDayHeading, Sentence) {
    struct Case {
        MyDayBody body;
        int count;
        const char* sentence;
    };
    const Case cases[] = {
        {MyDayBody::Lessons, 3, "Hôm nay thứ Hai, 28/9 — bạn có 3 buổi học."},
        {MyDayBody::Lessons, 1, "Hôm nay thứ Hai, 28/9 — bạn có 1 buổi học."},
        {MyDayBody::Loading, 0, "Hôm nay thứ Hai, 28/9 — đang tải lịch học…"},
        {MyDayBody::Error, 0, "Hôm nay thứ Hai, 28/9."},
        {MyDayBody::Parent, 0, "Hôm nay thứ Hai, 28/9."},
        {MyDayBody::NotEnrolled, 0, "Hôm nay thứ Hai, 28/9."},
        {MyDayBody::Empty, 0, "Hôm nay thứ Hai, 28/9."},
    };
    for (const Case& c : cases) EXPECT_EQ(headingSentence(c.body, "2026-09-28", c.count), QString::fromUtf8(c.sentence));
    // A second date checks that the weekday follows the date given.
    EXPECT_EQ(headingSentence(MyDayBody::Empty, "2026-09-27", 0), "Hôm nay Chủ nhật, 27/9.");
}

TEST(MyDayHeading, SchoolDayWhateverTheComputersZone) {
    const ProcessZone newYork("America/New_York");
    // 07:00 on Monday 28 at school is 20:00 on Sunday 27 in New York.
    const qint64 now = at(7, 0);
    // The assert proves the zone change took effect, so the checks below depend on schoolToday and
    // not the computer's date.
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(now).date(), QDate(2026, 9, 27));

    EXPECT_EQ(headingSentence(MyDayBody::Loading, schoolToday(now), 0), "Hôm nay thứ Hai, 28/9 — đang tải lịch học…");
    const MyDay day = dayWith(true, 3);
    // schoolToday given the day's date also yields Monday, and the count comes from the read day.
    EXPECT_EQ(headingSentence(myDayBody({false, false, false, &day}), schoolToday(now, day.date), int(day.lessons.size())),
              "Hôm nay thứ Hai, 28/9 — bạn có 3 buổi học.");
}

TEST(MyDayHeading, GreetingUsesTheLastWordOfTheName) {
    EXPECT_EQ(greeting("Trần Thị Mai"), "Chào Mai!");
    EXPECT_EQ(greeting("Lan"), "Chào Lan!");
}

} // namespace
