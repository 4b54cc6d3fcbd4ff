/*
 * Tests the wording with 2026-09-28 as today: tomorrow and the day after get their prefix, today
 * and later days show the weekday label, and an empty date leaves time and class.
 */
#include "day/next_lesson.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

TEST(NextLesson, Sentence) {
    struct Case {
        const char* date;
        const char* sentence;
    };
    const Case cases[] = {
        {"2026-09-29", "ngày mai (Thứ Ba 29/9) lúc 19:00 — Tiếng Anh · 3A"},
        {"2026-09-30", "ngày kia (Thứ Tư 30/9) lúc 19:00 — Tiếng Anh · 3A"},
        {"2026-10-01", "Thứ Năm 1/10 lúc 19:00 — Tiếng Anh · 3A"},
        {"2026-10-05", "Thứ Hai 5/10 lúc 19:00 — Tiếng Anh · 3A"},
        {"2026-09-28", "Thứ Hai 28/9 lúc 19:00 — Tiếng Anh · 3A"},
        {"", "lúc 19:00 — Tiếng Anh · 3A"},
    };
    for (const Case& c : cases) {
        Lesson l = evening();
        l.date = QString::fromUtf8(c.date);
        EXPECT_EQ(nextLessonSentence(l, "2026-09-28"), QString::fromUtf8(c.sentence)) << c.date;
    }
}

TEST(NextLesson, UsesTheLessonNameAndCrossesMonths) {
    Lesson l = evening();
    l.date = QStringLiteral("2026-10-01");
    l.title = QStringLiteral("Câu lạc bộ đọc");
    l.className = QStringLiteral("10A");
    l.startTime = QStringLiteral("07:30");
    // From 2026-09-30, 1 October is one day later, so the month change still reads as tomorrow,
    // and the lesson's own title replaces the subject name.
    EXPECT_EQ(nextLessonSentence(l, "2026-09-30"), "ngày mai (Thứ Năm 1/10) lúc 07:30 — Câu lạc bộ đọc · 10A");
}

TEST(NextLesson, LineUnderAnEmptyDay) {
    Lesson l = evening();
    l.date = QStringLiteral("2026-09-30");
    // The line wraps the same sentence; nullopt gives the no-upcoming text.
    EXPECT_EQ(nextLessonLine(l, "2026-09-28"), "Buổi tiếp theo: ngày kia (Thứ Tư 30/9) lúc 19:00 — Tiếng Anh · 3A");
    EXPECT_EQ(nextLessonLine(std::nullopt, "2026-09-28"), "Chưa có buổi nào sắp tới.");
}

} // namespace
