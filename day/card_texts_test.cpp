/*
 * Checks the card texts against fixed lessons on one school day, mostly 19:00–19:40. Table-driven
 * cases cover the state pill, the main action for each entry state and role, the title, channel
 * tag and who line, and the failure text. One test steps a FakeClock minute by minute to see when
 * the card opens.
 */
#include "day/card_texts.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using namespace vl::day::testing;
using ActionKind = CardAction::Kind;

TEST(CardTexts, StatePill) {
    struct Case {
        const char* name;
        ClassSource source;
        EntryState entry;
        const char* sessionId;
        qint64 now;
        const char* pill;
    };
    // The last two channel rows show that only an ended entry without a session id reads "not
    // held"; a past channel lesson still shows as done.
    const Case cases[] = {
        {"coming", ClassSource::School, EntryState::NotYet, "", at(18, 0), "Sắp bắt đầu"},
        {"live", ClassSource::School, EntryState::Open, "", at(19, 5), "Đang học"},
        {"open after the end", ClassSource::School, EntryState::Open, "", at(20, 30), "Đang học"},
        {"ended early", ClassSource::School, EntryState::Ended, "sess-1", at(19, 10), "Đã học xong"},
        {"school session never opened", ClassSource::School, EntryState::Ended, "", at(20, 0), "Đã học xong"},
        {"channel session held", ClassSource::Channel, EntryState::Ended, "sess-1", at(20, 0), "Đã học xong"},
        {"channel session not held", ClassSource::Channel, EntryState::Ended, "", at(20, 0), "Không diễn ra"},
        {"channel session past, entry not ended", ClassSource::Channel, EntryState::NotYet, "", at(20, 0), "Đã học xong"},
    };
    // SCOPED_TRACE names the failing case in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson l = evening(c.entry);
        l.source = c.source;
        l.entry.sessionId = QString::fromUtf8(c.sessionId);
        EXPECT_EQ(statePill(l, c.now), QString::fromUtf8(c.pill));
    }
}

TEST(CardTexts, MainAction) {
    struct Case {
        const char* name;
        EntryState entry;
        ClassRole role;
        const char* sessionId;
        bool entering;
        qint64 now;
        CardAction action;
    };
    // evening() opens at 18:45, so 17:30 is 75 minutes early (opening time) and 17:45 is exactly
    // 60 (countdown).
    const Case cases[] = {
        {"opens at 18:45", EntryState::NotYet, ClassRole::MainTeacher, "", false, at(17, 30), {ActionKind::Locked, "Mở lúc 18:45"}},
        {"an hour left", EntryState::NotYet, ClassRole::MainTeacher, "", false, at(17, 45), {ActionKind::Locked, "Còn 60 phút"}},
        {"half a minute left", EntryState::NotYet, ClassRole::MainTeacher, "", false, at(18, 44, 30), {ActionKind::Locked, "Còn 1 phút"}},
        {"opening time", EntryState::NotYet, ClassRole::Assistant, "", false, at(18, 45), {ActionKind::Enter, "Kiểm tra và vào lớp"}},
        {"student enters", EntryState::Open, ClassRole::Student, "", false, at(19, 0), {ActionKind::Enter, "Vào lớp"}},
        {"unknown role checks", EntryState::Open, ClassRole::Unknown, "", false, at(19, 0), {ActionKind::Enter, "Kiểm tra và vào lớp"}},
        {"entering", EntryState::Open, ClassRole::MainTeacher, "", true, at(19, 0), {ActionKind::Entering, "Đang vào lớp…"}},
        {"room open after the end", EntryState::Open, ClassRole::MainTeacher, "", false, at(20, 30), {ActionKind::Enter, "Kiểm tra và vào lớp"}},
        {"ended and held", EntryState::Ended, ClassRole::MainTeacher, "sess-1", false, at(19, 10), {ActionKind::Review, "Xem lại buổi học"}},
        {"student reviews too", EntryState::Ended, ClassRole::Student, "sess-1", false, at(20, 0), {ActionKind::Review, "Xem lại buổi học"}},
        {"ended, never held", EntryState::Ended, ClassRole::MainTeacher, "", false, at(20, 0), {}},
        {"no lesson today", EntryState::NoLessonToday, ClassRole::MainTeacher, "sess-1", false, at(19, 0), {}},
    };
    // Every case starts from a fresh evening lesson, so no field carries over between rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson l = evening(c.entry);
        l.role = c.role;
        l.entry.sessionId = QString::fromUtf8(c.sessionId);
        EXPECT_EQ(cardAction(l, c.now, c.entering), c.action);
    }
}

TEST(CardTexts, CardOpensOnTheFirstTickAtItsOpeningTime) {
    // The clock ticks every minute from 17:30:20; the card was read once, at 17:30.
    vl::testing::FakeClock clock(at(17, 30, 20));
    // Read once; only the instant passed to cardAction changes.
    const Lesson l = evening();
    QStringList labels;
    qint64 openedAt = 0;
    // Ticks run at :20 past each minute, from 17:30:20 up to 18:59:20.
    while (clock.wallMs() < at(19, 0)) {
        const CardAction action = cardAction(l, clock.wallMs());
        // Records each label only when it changes, which leaves the sequence of distinct labels.
        if (labels.isEmpty() || labels.last() != action.label) labels << action.label;
        // Keeps the first tick that offered Enter.
        if (action.kind == ActionKind::Enter && !openedAt) openedAt = clock.wallMs();
        clock.advance(60'000);
    }
    // 18:45 falls between ticks, so the first tick at or after it is 18:45:20.
    EXPECT_EQ(openedAt, at(18, 45, 20));
    EXPECT_EQ(labels.first(), "Mở lúc 18:45");
    // At 17:44:20 there are 60 min 40 s left, which still shows the opening time; at 17:45:20
    // there are 59 min 40 s, shown as 60.
    EXPECT_EQ(labels.at(1), "Còn 60 phút");
    EXPECT_EQ(labels.at(labels.size() - 2), "Còn 1 phút");
    EXPECT_EQ(labels.last(), "Kiểm tra và vào lớp");
}

TEST(CardTexts, TitleTagAndWhoLine) {
    Lesson l = evening();
    EXPECT_EQ(cardTitle(l), "Tiếng Anh · 3A");
    EXPECT_EQ(untilText(l), "đến 19:40");
    // A blank title falls back to the subject name.
    l.title = QStringLiteral("  ");
    EXPECT_EQ(cardTitle(l), "Tiếng Anh · 3A");
    l.title = QStringLiteral("Ôn tập");
    EXPECT_EQ(cardTitle(l), "Ôn tập · 3A");

    // A school lesson has no tag.
    EXPECT_EQ(channelTag(l), "");
    l.source = ClassSource::Channel;
    EXPECT_EQ(channelTag(l), "Do đối tác tạo");
    l.channelName = QStringLiteral("Kênh Sao");
    EXPECT_EQ(channelTag(l), "Do Kênh Sao tạo");

    struct Case {
        ClassRole role;
        const char* teacher;
        QStringList who;
    };
    // The Unknown row keeps a teacher's name to show that it is still not displayed.
    const Case cases[] = {
        {ClassRole::MainTeacher, "Trần Thị Mai", {"Bạn dạy"}},
        {ClassRole::Assistant, "Trần Thị Mai", {"Trợ giảng", "Giáo viên chính: Trần Thị Mai"}},
        {ClassRole::Assistant, "", {"Trợ giảng"}},
        {ClassRole::Student, "Trần Thị Mai", {"Trần Thị Mai"}},
        {ClassRole::Student, "", {}},
        {ClassRole::Unknown, "Trần Thị Mai", {}},
    };
    for (const Case& c : cases) {
        l.role = c.role;
        l.teacherName = QString::fromUtf8(c.teacher);
        // The role number and the teacher name identify the failing row.
        EXPECT_EQ(whoLine(l), c.who) << int(c.role) << c.teacher;
    }
}

TEST(CardTexts, EnterFailureNamesTheButtonOfTheRole) {
    Lesson l = evening();
    // evening() is a main teacher, so the notice names the check-and-enter button.
    EXPECT_EQ(enterFailureText(l), "Kiểm tra mạng rồi bấm Kiểm tra và vào lớp lại.");
    l.role = ClassRole::Student;
    EXPECT_EQ(enterFailureText(l), "Kiểm tra mạng rồi bấm Vào lớp lại.");
}

} // namespace
