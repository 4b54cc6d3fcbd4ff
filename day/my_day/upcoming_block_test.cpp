/*
 * Checks upcomingDayRows on two days: cards come out in start-time order whatever the listed
 * order, a repeated subject on one day gets its own key, and only the later session points to the
 * earlier one's preparation.
 */
#include "day/my_day/upcoming_block.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// Two sessions of one school subject on Tuesday, listed out of order, and one on Wednesday.
TEST(UpcomingBlockRows, LaterSessionSharesThePreparationAndEveryCardHasItsOwnKey) {
    // Every lesson from lessonAt has the same subject and class, so the Tuesday sessions collide
    // on the card key.
    const auto on = [](const char* date, int start) {
        Lesson l = lessonAt(start, start + 40);
        l.date = QString::fromLatin1(date);
        return l;
    };
    MyDay tuesday{QStringLiteral("2026-09-29"), true, {on("2026-09-29", 14 * 60), on("2026-09-29", 7 * 60 + 30)}, {}};
    MyDay wednesday{QStringLiteral("2026-09-30"), true, {on("2026-09-30", 9 * 60)}, {}};

    const QVariantList days = upcomingDayRows({tuesday, wednesday});
    ASSERT_EQ(days.size(), 2);
    // The earliest session of each day has no owner and, with no counts passed, an empty
    // preparation text.
    const struct {
        int day;
        int card;
        const char* key;
        const char* startTime;
        const char* prepText;
    } cases[] = {
        {0, 0, "2026-09-29/subj-en-3a", "07:30", ""},
        {0, 1, "2026-09-29/subj-en-3a#2", "14:00", "Dùng chung phần soạn với buổi 07:30"},
        {1, 0, "2026-09-30/subj-en-3a", "09:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariantList cards = days.at(c.day).toMap().value("cards").toList();
        ASSERT_LT(c.card, cards.size());
        const QVariantMap card = cards.at(c.card).toMap();
        EXPECT_EQ(card.value("key").toString(), QString::fromUtf8(c.key));
        EXPECT_EQ(card.value("startTime").toString(), QString::fromUtf8(c.startTime));
        EXPECT_EQ(card.value("prepText").toString(), QString::fromUtf8(c.prepText));
    }
}

} // namespace
