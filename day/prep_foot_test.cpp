/*
 * Tests the preparation-foot helpers case by case: who sees the foot, which session owns a
 * (subject, day) preparation, which card is next preparable and which plans get read, the counts
 * text, and the secondary line. Lessons come from session(), which sets only subject, start, role,
 * state and date. Each case therefore differs from the default by just the field it tests. Tables
 * of cases carry a name through SCOPED_TRACE or the streamed message, so a failure points at its
 * row.
 */
#include "day/prep_foot.h"

#include "common/testing/qt_printers.h"
#include "day/card_order.h"
#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;

// Defaults are a main teacher, the NotYet state and one shared date, so lessons fall on the same
// day unless a case says otherwise. startMin counts minutes after midnight (15 * 60 comes out as
// "15:00" below), and each session lasts 40 minutes.
Lesson session(const char* subjectId, int startMin, ClassRole role = ClassRole::MainTeacher,
               EntryState state = EntryState::NotYet, const char* date = "2026-09-28") {
    Lesson l = lessonAt(startMin, startMin + 40, state);
    l.subjectId = QString::fromUtf8(subjectId);
    l.role = role;
    l.date = QString::fromUtf8(date);
    return l;
}

TEST(PrepFoot, ShownToTeachersUntilTheSessionEnds) {
    struct Case {
        ClassRole role;
        EntryState state;
        bool foot;
    };
    // Only the Ended state hides the foot; Unknown still shows it. Students and the Unknown role
    // never see it, whatever the state.
    const Case cases[] = {
        {ClassRole::MainTeacher, EntryState::NotYet, true}, {ClassRole::Assistant, EntryState::Open, true},
        {ClassRole::MainTeacher, EntryState::Unknown, true}, {ClassRole::MainTeacher, EntryState::Ended, false},
        {ClassRole::Student, EntryState::NotYet, false},     {ClassRole::Unknown, EntryState::NotYet, false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasPrepFoot(session("s", 600, c.role, c.state)), c.foot) << int(c.role);
}

TEST(PrepFoot, OwnerTimeIsTheEarliestStartOfTheSubjectThatDay) {
    // For eng on the 28th the starts are 19:00, 08:00 and 14:00, so 08:00 owns the preparation.
    // Math at 07:00 and eng at 07:00 on the 29th are earlier but must not count, since they differ
    // in subject or day.
    const QList<Lesson> listed = {
        session("eng", 19 * 60),      session("eng", 8 * 60),  session("eng", 14 * 60),
        session("math", 7 * 60),      session("eng", 7 * 60, ClassRole::MainTeacher, EntryState::NotYet, "2026-09-29"),
    };
    struct Case {
        const char* name;
        Lesson lesson;
        std::optional<QString> owner;
    };
    // "Same start is no later": a lesson outside the list that starts at 08:00 ties with the owner
    // and gets nullopt, so only a strictly later start names an owner.
    const Case cases[] = {
        {"latest session", listed[0], QStringLiteral("08:00")},
        {"middle session", listed[2], QStringLiteral("08:00")},
        {"earliest owns it", listed[1], std::nullopt},
        {"other subject", listed[3], std::nullopt},
        {"other day", listed[4], std::nullopt},
        {"same start is no later", session("eng", 8 * 60), std::nullopt},
        {"not among the listed", session("art", 9 * 60), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownerTime(c.lesson, listed), c.owner);
    }
    // A session whose start text is cleared is added to the list. The 08:00 session must stay the
    // owner, even though an empty string compares before "08:00" as text.
    Lesson noStart = session("eng", 0);
    noStart.startTime.clear();
    EXPECT_EQ(ownerTime(listed[1], listed + QList<Lesson>{noStart}), std::nullopt);
}

TEST(PrepFoot, NextPreparableLessonAndThePlansToRead) {
    const qint64 now = at(9, 0);
    const QList<Lesson> cards = orderedCards(
        {
            session("ended", 8 * 60 + 30, ClassRole::MainTeacher, EntryState::Ended),
            session("student", 10 * 60, ClassRole::Student),
            session("eng", 15 * 60),
            session("eng", 11 * 60),
            session("math", 12 * 60, ClassRole::Assistant),
        },
        now);
    // These assertions pin the order orderedCards produced, so the expected index below keeps its
    // meaning: the 15:00 eng session is fourth.
    ASSERT_EQ(cards[3].subjectId, "eng");
    ASSERT_EQ(cards[3].startTime, "15:00");
    EXPECT_EQ(nextPreparableIndex(cards), 1);  // eng at 11:00, after the student's card
    // One read covers both eng cards: the 15:00 session shares the 11:00 preparation, which has
    // the same (subject, day) key. The math assistant card is neither next nor sharing, so its
    // plan is not read.
    EXPECT_EQ(planReads(cards), (QList<PlanKey>{{"eng", "2026-09-28"}}));

    const QList<Lesson> shared = {session("math", 7 * 60, ClassRole::MainTeacher, EntryState::Ended),
                                  session("math", 10 * 60), session("eng", 11 * 60)};
    // The later math session shares the ended morning's preparation; english is next.
    EXPECT_EQ(nextPreparableIndex(shared), 2);
    // Keys follow card order: math first for the 10:00 card that shares the ended 07:00
    // preparation, then eng as the next preparable lesson.
    EXPECT_EQ(planReads(shared), (QList<PlanKey>{{"math", "2026-09-28"}, {"eng", "2026-09-28"}}));

    // A list holding only a student card has no preparable card, and an empty list needs no reads.
    EXPECT_EQ(nextPreparableIndex({session("s", 600, ClassRole::Student)}), std::nullopt);
    EXPECT_TRUE(planReads({}).isEmpty());
}

TEST(PrepFoot, CountsText) {
    struct Case {
        const char* title;
        int items;
        PrepMaterialCounts materials;
        const char* text;
    };
    // The material count is the total of the three PrepMaterialCounts fields: {1, 1, 1} gives "3
    // học liệu". Zero counts drop their part, and a title of only spaces counts as blank.
    const Case cases[] = {
        {"Bài 3: Gia đình", 2, {1, 1, 1}, "Bài 3: Gia đình · 3 học liệu · 2 hoạt động đã soạn"},
        {"", 2, {1, 1, 1}, "3 học liệu · 2 hoạt động đã soạn"},
        {"", 0, {0, 0, 2}, "2 học liệu"},
        {"", 4, {}, "4 hoạt động đã soạn"},
        {"Bài 3", 0, {}, "Bài 3"},
        {"   ", 0, {}, ""},
        {"", 0, {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(countsText(QString::fromUtf8(c.title), c.items, c.materials), QString::fromUtf8(c.text)) << c.text;
}

TEST(PrepFoot, Line) {
    struct Case {
        const char* name;
        std::optional<PrepMaterialCounts> materials;
        PrepLineInput input;
        PrepLine line;
    };
    const QString counts = QStringLiteral("Bài 3 · 2 học liệu");
    // On today's list a shared card appends the counts, but not in the upcoming block. "Ready"
    // appears only when no counts are shown: compare "next, ready and counted" with "next, ready,
    // no counts". Only failed materials set the warning.
    const Case cases[] = {
        {"shared on today's list", PrepMaterialCounts{0, 0, 2}, {QStringLiteral("08:00"), false, true, counts},
         {"Dùng chung phần soạn với buổi 08:00 · Bài 3 · 2 học liệu", false}},
        {"shared, counts not read yet", std::nullopt, {QStringLiteral("08:00"), false, true, {}},
         {"Dùng chung phần soạn với buổi 08:00", false}},
        {"shared in the upcoming block", std::nullopt, {QStringLiteral("08:00"), false, false, counts},
         {"Dùng chung phần soạn với buổi 08:00", false}},
        {"next, failed materials", PrepMaterialCounts{1, 1, 2}, {std::nullopt, true, true, counts},
         {"Bài 3 · 2 học liệu · 2 học liệu chưa chuyển được", true}},
        {"next, converting", PrepMaterialCounts{1, 3, 0}, {std::nullopt, true, true, counts},
         {"Bài 3 · 2 học liệu · Đang chuẩn bị 3 học liệu…", false}},
        {"next, ready and counted", PrepMaterialCounts{2, 0, 0}, {std::nullopt, true, true, counts},
         {"Bài 3 · 2 học liệu", false}},
        {"next, ready, no counts", PrepMaterialCounts{2, 0, 0}, {std::nullopt, true, true, {}},
         {"2 học liệu sẵn sàng", false}},
        {"not next: materials only", PrepMaterialCounts{2, 0, 0}, {std::nullopt, false, true, counts},
         {"2 học liệu sẵn sàng", false}},
        {"nothing prepared", std::nullopt, {std::nullopt, false, true, {}}, {}},
        {"empty board", PrepMaterialCounts{}, {std::nullopt, true, true, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson l = evening();
        // A case without materials keeps whatever board evening() gives; otherwise board "b1"
        // carries the case's counts.
        if (c.materials) l.prepBoard = PrepBoard{QStringLiteral("b1"), 1, *c.materials};
        EXPECT_EQ(prepLine(l, c.input), c.line);
    }
}

} // namespace
