/*
 * Checks the card order. expectOrder feeds every permutation of the input and requires one result,
 * which proves the order does not depend on input order. The cases cover status groups, start
 * instants across midnight, class and subject names with numbers, full ties, missing starts and
 * bare lessons.
 */
#include "day/card_order.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// The key goes into subjectId, which keys() reads back and expectOrder permutes by.
Lesson named(const char* key, int startMin, int endMin, EntryState state, const char* className = "3A",
             const char* subject = "Tiếng Anh") {
    Lesson l = lessonAt(startMin, endMin, state);
    l.subjectId = QString::fromUtf8(key);
    l.className = QString::fromUtf8(className);
    l.subjectName = QString::fromUtf8(subject);
    return l;
}

QStringList keys(const QList<Lesson>& lessons) {
    QStringList out;
    for (const Lesson& l : lessons) out << l.subjectId;
    return out;
}

// Every arrangement of the input gives the same order.
void expectOrder(QList<Lesson> lessons, qint64 now, const QStringList& expected) {
    // next_permutation visits every arrangement only when it starts from the sorted one.
    std::sort(lessons.begin(), lessons.end(),
              [](const Lesson& a, const Lesson& b) { return a.subjectId < b.subjectId; });
    do {
        // ASSERT stops at the first failing arrangement and prints that input.
        ASSERT_EQ(keys(orderedCards(lessons, now)), expected) << "input " << keys(lessons).join(',').toStdString();
    } while (std::next_permutation(lessons.begin(), lessons.end(),
                                   [](const Lesson& a, const Lesson& b) { return a.subjectId < b.subjectId; }));
}

TEST(CardOrder, LiveThenComingThenDone) {
    // At 19:10 the lesson that ended 18:40 and the teacher-ended one are done, and the open room
    // past its 18:00 end still counts as live. Within a group, the earlier start comes first:
    // 17:00 before 19:00, and 18:00 before 19:00.
    const qint64 now = at(19, 10);
    expectOrder({named("done-early", 18 * 60, 18 * 60 + 40, EntryState::NotYet),
                 named("ended-by-teacher", 19 * 60, 20 * 60, EntryState::Ended),
                 named("coming", 20 * 60, 20 * 60 + 40, EntryState::NotYet),
                 named("live", 19 * 60, 19 * 60 + 40, EntryState::Open),
                 named("open-after-end", 17 * 60, 18 * 60, EntryState::Open)},
                now, {"open-after-end", "live", "coming", "done-early", "ended-by-teacher"});
}

TEST(CardOrder, ByStartInstantNotClockText) {
    // "00:15" tomorrow starts after "23:30" today although its text sorts first.
    Lesson late = named("late", 23 * 60 + 30, 24 * 60 + 10, EntryState::NotYet);
    // 24*60+15 minutes is 00:15 on the next day; only its startTime text reads "00:15".
    Lesson afterMidnight = named("after-midnight", 24 * 60 + 15, 25 * 60, EntryState::NotYet);
    afterMidnight.startTime = QStringLiteral("00:15");
    expectOrder({afterMidnight, late, named("morning", 8 * 60, 9 * 60, EntryState::NotYet)}, at(7, 0),
                {"morning", "late", "after-midnight"});
}

TEST(CardOrder, EqualStartsByClassThenSubjectWithNumbersByValue) {
    const int s = 19 * 60, e = s + 40;
    // "Tiếng Anh" sorts before "Toán" within 3A, 3B follows 3A, and 10A comes last because 10 is
    // greater than 3.
    expectOrder({named("10A-math", s, e, EntryState::NotYet, "10A", "Toán"),
                 named("3A-math", s, e, EntryState::NotYet, "3A", "Toán"),
                 named("3A-english", s, e, EntryState::NotYet, "3A", "Tiếng Anh"),
                 named("3B-art", s, e, EntryState::NotYet, "3B", "Âm nhạc")},
                at(18, 0), {"3A-english", "3A-math", "3B-art", "10A-math"});
}

TEST(CardOrder, FullTiesAndMissingStartsAreStillDeterministic) {
    // Both instants are cleared, so only the missing start places it after the timed lessons.
    Lesson noStart = named("no-start", 0, 0, EntryState::NotYet);
    noStart.startsAtMs.reset();
    noStart.endsAtMs.reset();
    Lesson twinA = named("subj", 19 * 60, 19 * 60 + 40, EntryState::NotYet);
    twinA.channelSessionId = QStringLiteral("ch-2");
    // The twins match on every compared field except the channel session id, which the test
    // expects cardKey to return and which breaks the tie.
    Lesson twinB = twinA;
    twinB.channelSessionId = QStringLiteral("ch-1");
    twinB.title = QStringLiteral("second");

    // Two input orders must give one output.
    for (const QList<Lesson>& input : {QList<Lesson>{twinA, noStart, twinB}, QList<Lesson>{noStart, twinB, twinA}}) {
        const QList<Lesson> out = orderedCards(input, at(18, 0));
        ASSERT_EQ(out.size(), 3);
        EXPECT_EQ(cardKey(out[0]), "ch-1");
        EXPECT_EQ(cardKey(out[1]), "ch-2");
        EXPECT_EQ(cardKey(out[2]), "no-start");
    }
}

TEST(CardOrder, PastAndIncompleteLessonsStillMakeCards) {
    // Ends at 09:00 the day before, so it is done by 19:00; the bare lesson has no times and still
    // comes before it.
    Lesson past = named("yesterday", -10 * 60, -9 * 60, EntryState::Unknown);
    Lesson bare;
    bare.subjectId = QStringLiteral("bare");
    const QList<Lesson> out = orderedCards({past, bare}, at(19, 0));
    EXPECT_EQ(keys(out), (QStringList{"bare", "yesterday"}));
}

} // namespace
