/*
 * Tests ToastQueue against a fake clock. Each test pushes toasts, moves time with time.advance,
 * and reads what QML would see: the current and waiting ids, the text, the kind and the signals.
 * The two helpers build a plain toast and a toast with a retry action, and together they cover
 * every must-show and lifetime case. The fixture gives each TEST_F a fresh queue on its own
 * FakeTime, while the parameterised lifetime test builds its own pair. Timing checks stop one
 * millisecond short of an end and then step one more, so they pin the exact moment and not a rough
 * one.
 */
#include "app/ui/toast_queue.h"
#include "common/testing/fake_time.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::ui {
namespace {

using Toast = ToastQueue::Toast;
using Kind = ToastQueue::Kind;

// Only kind and text are set. Unless the kind is Warn, such a toast is not must-show: it waits
// behind a must-show toast and replaces a plain one.
Toast plain(const QString& text, Kind kind = Kind::Info) {
    Toast toast;
    toast.kind = kind;
    toast.text = text;
    return toast;
}

// Setting actionLabel is what gives the toast its button. That makes it must-show and, with no
// durationMs of its own, gives it the 8000 ms lifetime; action is the string that actionTriggered
// reports.
Toast withAction(const QString& text, Kind kind = Kind::Error) {
    Toast toast = plain(text, kind);
    toast.action = QStringLiteral("retry");
    toast.actionLabel = QStringLiteral("Thử lại");
    return toast;
}

class ToastQueueTest : public ::testing::Test {
protected:
    testing::FakeTime time;
    // Declared after time, so the queue is built on a clock that already exists and is destroyed
    // before that clock.
    ToastQueue queue{time};
};

// --- Lifetimes -------------------------------------------------------------------------------

struct LifetimeCase {
    // Becomes the test's name through the name generator given at the end of the instantiation.
    const char* name;
    Toast toast;
    int expectedMs;
};

class ToastLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(ToastLifetimeTest, StaysExactlyItsLifetime) {
    testing::FakeTime time;
    ToastQueue queue(time);
    // TestWithParam has no fixture members, so the clock and the queue are made here.
    const int id = queue.push(GetParam().toast);
    EXPECT_EQ(ToastQueue::lifetimeMs(GetParam().toast), GetParam().expectedMs);

    // For a plain toast this stops at 3199 ms, where the toast must still show; the next
    // millisecond must take it down and leave currentId at 0.
    time.advance(GetParam().expectedMs - 1);
    EXPECT_EQ(queue.currentId(), id);
    time.advance(1);
    EXPECT_FALSE(queue.shown());
    EXPECT_EQ(queue.currentId(), 0);
}

Toast longNotice() {
    Toast toast = plain(QStringLiteral("Bảng đã đầy trang"));
    toast.longNotice = true;
    return toast;
}

Toast ownDuration(Toast toast, int ms) {
    toast.durationMs = ms;
    return toast;
}

// A Warn toast without an action still lives 3200 ms, because being must-show does not lengthen a
// toast's life. durationMs beats both the long notice and the action, even when it is longer, as
// with 10000 over 8000.
INSTANTIATE_TEST_SUITE_P(
    Lifetimes, ToastLifetimeTest,
    ::testing::Values(
        LifetimeCase{"PlainDefault", plain(QStringLiteral("Đã lưu")), 3200},
        LifetimeCase{"WarningWithoutAction", plain(QStringLiteral("Mạng yếu"), Kind::Warn), 3200},
        LifetimeCase{"WithAction", withAction(QStringLiteral("Chưa lưu được")), 8000},
        LifetimeCase{"LongBoardNotice", longNotice(), 6000},
        LifetimeCase{"OwnDuration", ownDuration(plain(QStringLiteral("Đã ẩn tin")), 5000), 5000},
        LifetimeCase{"OwnDurationBeatsAction", ownDuration(withAction(QStringLiteral("Đã xoá")), 10000), 10000}),
    [](const ::testing::TestParamInfo<LifetimeCase>& info) { return std::string(info.param.name); });

// --- What counts as must-show ------------------------------------------------------------------

TEST(ToastMustShow, WarningActionWarningIconOrMustFlag) {
    Toast warnKind = plain(QStringLiteral("a"), Kind::Warn);
    Toast warningIcon = plain(QStringLiteral("b"));
    warningIcon.icon = QStringLiteral("triangle-alert");
    Toast action = withAction(QStringLiteral("c"), Kind::Info);
    Toast quizOpened = plain(QStringLiteral("d"));
    quizOpened.must = true;
    // Any one of the four marks is enough on its own.
    for (const Toast& toast : {warnKind, warningIcon, action, quizOpened})
        EXPECT_TRUE(ToastQueue::isMustShow(toast)) << qPrintable(toast.text);

    // Of the kinds alone, only Warn makes a toast must-show; Error without an action does not.
    for (Kind kind : {Kind::Info, Kind::Success, Kind::Error})
        EXPECT_FALSE(ToastQueue::isMustShow(plain(QStringLiteral("e"), kind)));
}

// --- Queue rules -----------------------------------------------------------------------------

TEST_F(ToastQueueTest, MustShowReplacesTheCurrentAtOnce) {
    // The action toast is must-show, yet the quiz toast still replaces it at once and nothing is
    // left waiting: the replaced toast is dropped, not queued.
    queue.push(withAction(QStringLiteral("Chưa lưu được")));
    Toast quiz = plain(QStringLiteral("Đã mở câu hỏi"));
    quiz.must = true;
    const int quizId = queue.push(quiz);
    EXPECT_EQ(queue.currentId(), quizId);
    EXPECT_EQ(queue.waitingId(), 0);

    const int warnId = queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    EXPECT_EQ(queue.currentId(), warnId);
    EXPECT_EQ(queue.text(), QStringLiteral("Mạng yếu"));
}

TEST_F(ToastQueueTest, PlainWaitsBehindMustShowAndShowsAfterIt) {
    const int warnId = queue.push(plain(QStringLiteral("Chưa áp cho 3 em"), Kind::Warn));
    // The warning has been up for 1000 ms when the plain toast arrives and has to wait.
    time.advance(1000);
    const int infoId = queue.push(plain(QStringLiteral("Đã gửi")));
    EXPECT_EQ(queue.currentId(), warnId);
    EXPECT_EQ(queue.waitingId(), infoId);

    // 1000 + 2199 = 3199 ms since the warning showed. At 3200 the warning ends and the waiting
    // toast takes its place; it then lasts its own 3200 ms, still up at 6399 and gone at 6400.
    time.advance(2199);  // the warning's 3.2 s are not over yet
    EXPECT_EQ(queue.currentId(), warnId);
    time.advance(1);
    EXPECT_EQ(queue.currentId(), infoId);
    EXPECT_EQ(queue.waitingId(), 0);

    // The waiting toast's own lifetime starts when it is shown.
    time.advance(3199);
    EXPECT_EQ(queue.currentId(), infoId);
    time.advance(1);
    EXPECT_FALSE(queue.shown());
}

TEST_F(ToastQueueTest, OnlyTheNewestWaitingToastIsKept) {
    const int warnId = queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    // This toast takes the waiting slot and is then pushed out of it by the next plain one, so it
    // never shows.
    queue.push(plain(QStringLiteral("Một")));
    const int second = queue.push(plain(QStringLiteral("Hai"), Kind::Success));
    EXPECT_EQ(queue.currentId(), warnId);
    EXPECT_EQ(queue.waitingId(), second);

    time.advance(3200);
    EXPECT_EQ(queue.currentId(), second);
    EXPECT_EQ(queue.text(), QStringLiteral("Hai"));
}

TEST_F(ToastQueueTest, PlainReplacesPlain) {
    queue.push(plain(QStringLiteral("Một")));
    // The first toast has 200 ms left. The second replaces it with a full 3200 ms, so it is still
    // current 3199 ms later.
    time.advance(3000);
    const int second = queue.push(plain(QStringLiteral("Hai")));
    EXPECT_EQ(queue.currentId(), second);
    EXPECT_EQ(queue.waitingId(), 0);
    time.advance(3199);  // a fresh lifetime, not the rest of the first one
    EXPECT_EQ(queue.currentId(), second);
}

TEST_F(ToastQueueTest, InformationArrivingDuringRetryErrorAppearsAfterIt) {
    const int errorId = queue.push(withAction(QStringLiteral("Chưa thực hiện được. Kiểm tra mạng rồi bấm lại.")));
    const int infoId = queue.push(plain(QStringLiteral("Đã bật lại chat của Huyền")));
    EXPECT_EQ(queue.currentId(), errorId);
    EXPECT_TRUE(queue.hasAction());

    // The retry error holds for its whole 8000 ms action lifetime, and the plain toast waits all
    // that time.
    time.advance(7999);
    EXPECT_EQ(queue.currentId(), errorId);
    time.advance(1);
    EXPECT_EQ(queue.currentId(), infoId);
}

TEST_F(ToastQueueTest, UpdatingTheCurrentKeepsTheWaitingOneNext) {
    const int id = queue.push(withAction(QStringLiteral("Chưa áp cho 3 em"), Kind::Warn));
    const int waitingId = queue.push(plain(QStringLiteral("Đã gửi")));
    // 5000 ms into the 8000 ms lifetime that the action gave the warning.
    time.advance(5000);

    // The new content has no action and a Success kind, so the lifetime restarts as a plain one.
    // It runs 3200 ms from the update, not the old toast's remaining 3000.
    EXPECT_TRUE(queue.update(id, plain(QStringLiteral("Đã áp cho cả lớp"), Kind::Success)));
    EXPECT_EQ(queue.currentId(), id);
    EXPECT_EQ(queue.text(), QStringLiteral("Đã áp cho cả lớp"));
    EXPECT_EQ(queue.kindName(), QStringLiteral("success"));
    EXPECT_EQ(queue.waitingId(), waitingId);

    time.advance(3199);  // the update restarted the lifetime, now a plain toast's
    EXPECT_EQ(queue.currentId(), id);
    time.advance(1);
    EXPECT_EQ(queue.currentId(), waitingId);
}

TEST_F(ToastQueueTest, ClearingTheCurrentShowsTheWaitingOneAtOnce) {
    const int id = queue.push(withAction(QStringLiteral("Chưa lưu được")));
    const int waitingId = queue.push(plain(QStringLiteral("Đã gửi")));
    EXPECT_TRUE(queue.clear(id));
    EXPECT_EQ(queue.currentId(), waitingId);
    EXPECT_EQ(queue.waitingId(), 0);
    time.advance(3200);
    EXPECT_FALSE(queue.shown());
}

TEST_F(ToastQueueTest, ClearingOrUpdatingTheWaitingOneLeavesTheCurrent) {
    const int id = queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    const int waitingId = queue.push(plain(QStringLiteral("Một")));
    // Updating the waiting toast returns true and leaves the current one and its timer alone.
    EXPECT_TRUE(queue.update(waitingId, plain(QStringLiteral("Hai"))));
    EXPECT_EQ(queue.currentId(), id);
    EXPECT_TRUE(queue.clear(waitingId));
    EXPECT_EQ(queue.waitingId(), 0);
    EXPECT_EQ(queue.currentId(), id);

    // No toast was ever given id 99, so both calls find nothing and report false.
    EXPECT_FALSE(queue.update(99, plain(QStringLiteral("?"))));
    EXPECT_FALSE(queue.clear(99));
}

TEST_F(ToastQueueTest, PlainNeverPushesOutAWaitingMustShowToast) {
    queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    const int waitingId = queue.push(plain(QStringLiteral("Một")));
    // The update gives the waiting toast an action, which makes it must-show, so the later plain
    // toast cannot take its waiting slot.
    queue.update(waitingId, withAction(QStringLiteral("Chưa lưu được")));
    queue.push(plain(QStringLiteral("Hai")));
    EXPECT_EQ(queue.waitingId(), waitingId);
}

TEST_F(ToastQueueTest, ActionButtonRunsTheActionAndShowsTheWaitingOne) {
    int calls = 0;
    Toast toast = withAction(QStringLiteral("Chưa áp cho 3 em"), Kind::Warn);
    toast.onAction = [&] { ++calls; };
    const int id = queue.push(toast);
    const int waitingId = queue.push(plain(QStringLiteral("Đã gửi")));
    // Records the (id, action) arguments of each actionTriggered emission for the checks below.
    QSignalSpy triggered(&queue, &ToastQueue::actionTriggered);

    queue.triggerAction();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toInt(), id);
    EXPECT_EQ(triggered.at(0).at(1).toString(), QStringLiteral("retry"));
    EXPECT_EQ(queue.currentId(), waitingId);

    // The current toast is now plain with no actionLabel, so triggerAction neither runs a callback
    // nor emits.
    queue.triggerAction();  // the plain toast has no action
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(ToastQueueTest, ActionMayReplaceItsOwnToast) {
    Toast toast = withAction(QStringLiteral("Đã xoá 12 nét của Huyền"), Kind::Info);
    // The current toast is cleared before its callback runs, so the toast pushed here is the one
    // left showing and is not itself cleared afterwards.
    toast.onAction = [&] { queue.push(plain(QStringLiteral("Đã khôi phục trang"))); };
    queue.push(toast);
    queue.triggerAction();
    EXPECT_EQ(queue.text(), QStringLiteral("Đã khôi phục trang"));
}

TEST_F(ToastQueueTest, KeepOnActionLeavesTheToastForItsOwner) {
    Toast toast = withAction(QStringLiteral("Chưa áp cho 3 em"), Kind::Warn);
    toast.keepOnAction = true;
    const int id = queue.push(toast);
    // With keepOnAction the toast stays current after its action, for the owner to update or
    // clear.
    queue.triggerAction();
    EXPECT_EQ(queue.currentId(), id);
}

TEST_F(ToastQueueTest, QmlFormsReadKindAndOptions) {
    QSignalSpy changed(&queue, &ToastQueue::currentChanged);
    const int id = queue.show(QStringLiteral("error"), QStringLiteral("Chưa lưu được"),
                              {{QStringLiteral("actionLabel"), QStringLiteral("Thử lại")},
                               {QStringLiteral("action"), QStringLiteral("retry")}});
    // A single show emits currentChanged once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(queue.kindName(), QStringLiteral("error"));
    // No icon option is given, so the error kind's icon is used.
    EXPECT_EQ(queue.icon(), QStringLiteral("circle-alert"));
    EXPECT_EQ(queue.actionLabel(), QStringLiteral("Thử lại"));

    queue.show(QStringLiteral("info"), QStringLiteral("Đã gửi"));
    // A plain info toast waits behind the action toast, so the current id does not change.
    EXPECT_EQ(queue.currentId(), id);  // waits behind the toast with an action

    // Warn is must-show, so it replaces the error at once while info keeps waiting; its own 1500
    // ms lifetime ends first and lets info show.
    queue.show(QStringLiteral("warn"), QStringLiteral("Mạng yếu"), {{QStringLiteral("durationMs"), 1500}});
    EXPECT_EQ(queue.icon(), QStringLiteral("triangle-alert"));
    time.advance(1500);
    EXPECT_EQ(queue.text(), QStringLiteral("Đã gửi"));

    // An unknown kind name reads as info, and the icon option overrides the kind's icon. The
    // current toast is plain, so this one replaces it.
    queue.show(QStringLiteral("nonsense"), QStringLiteral("x"), {{QStringLiteral("icon"), QStringLiteral("pen")}});
    EXPECT_EQ(queue.kindName(), QStringLiteral("info"));
    EXPECT_EQ(queue.icon(), QStringLiteral("pen"));
}

TEST_F(ToastQueueTest, DismissAndClearAll) {
    queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    const int waitingId = queue.push(plain(QStringLiteral("Một")));
    // Dismissing the current warning shows the waiting toast at once.
    queue.dismiss();
    EXPECT_EQ(queue.currentId(), waitingId);

    queue.push(plain(QStringLiteral("Mạng yếu"), Kind::Warn));
    queue.push(plain(QStringLiteral("Hai")));
    queue.clearAll();
    EXPECT_FALSE(queue.shown());
    EXPECT_EQ(queue.waitingId(), 0);
    // After clearAll no lifetime timer is left running on the fake clock.
    EXPECT_EQ(time.activeTimers(), 0);
}

} // namespace
} // namespace vl::ui
