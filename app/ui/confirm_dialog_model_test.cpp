/*
 * Tests the dialog model through its public calls and its closed and actionRequested signals. The
 * fixture opens one dialog with a PendingAction, whose action only stores the completion it
 * receives. Each test therefore chooses when an attempt ends and whether it succeeds. The last
 * test drives the QML path, where no action is set and finish() ends each attempt.
 */
#include "app/ui/confirm_dialog_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::ui {
namespace {

// Shared content; the tests compare its title, safe label and busy label.
const ConfirmDialogModel::Content kSwap{
    QStringLiteral("Mời Huyền về chỗ và gọi Khôi lên?"), QStringLiteral("Huyền về chỗ, mic tắt."),
    QStringLiteral("Giữ nguyên"), QStringLiteral("Gọi Khôi lên"), QStringLiteral("Đang mời"), false};

// Holds each started attempt so a test decides when and how it ends.
struct PendingAction {
    // One increment per call of the action, that is per started attempt.
    int started = 0;
    // The completion of the latest attempt; calling it ends that attempt, and a copy kept across a
    // later show acts as a stale completion.
    ConfirmDialogModel::Completion done;
    ConfirmDialogModel::Action action() {
        return [this](ConfirmDialogModel::Completion completion) {
            ++started;
            done = std::move(completion);
        };
    }
};

class ConfirmDialogModelTest : public ::testing::Test {
protected:
    ConfirmDialogModel model;
    PendingAction pending;
    // Declared after model, so the spy connects to an already constructed object; it records each
    // closed outcome.
    QSignalSpy closed{&model, &ConfirmDialogModel::closed};

    void SetUp() override { model.show(kSwap, pending.action()); }
};

TEST_F(ConfirmDialogModelTest, ShowsItsContent) {
    EXPECT_TRUE(model.isOpen());
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.title(), kSwap.title);
    EXPECT_EQ(model.safeLabel(), QStringLiteral("Giữ nguyên"));
    EXPECT_EQ(model.busyLabel(), QStringLiteral("Đang mời"));
    EXPECT_TRUE(model.errorText().isEmpty());
}

TEST_F(ConfirmDialogModelTest, EscapeOrSafeWhileIdleClosesAsSafe) {
    for (auto press : {&ConfirmDialogModel::pressEscape, &ConfirmDialogModel::pressSafe}) {
        // Reopens before each press, because the previous iteration closed the dialog.
        model.show(kSwap, pending.action());
        closed.clear();
        (model.*press)();
        EXPECT_FALSE(model.isOpen());
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("safe"));
    }
    // Neither press may start the action.
    EXPECT_EQ(pending.started, 0);
}

TEST_F(ConfirmDialogModelTest, EscapeOrSafeWhileRunningDoesNothing) {
    model.pressAction();
    ASSERT_TRUE(model.isRunning());
    // Both would close an idle dialog; while the action runs they are ignored.
    model.pressEscape();
    model.pressSafe();
    EXPECT_TRUE(model.isOpen());
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(ConfirmDialogModelTest, DoublePressSendsOneAction) {
    QSignalSpy requested(&model, &ConfirmDialogModel::actionRequested);
    model.pressAction();
    // The second press finds running_ set and returns before emitting or starting anything.
    model.pressAction();
    EXPECT_EQ(pending.started, 1);
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(ConfirmDialogModelTest, FailureKeepsItOpenWithTheErrorLineAndALaterPressRetries) {
    model.pressAction();
    pending.done(false, QStringLiteral("Chưa cho lên bảng được. Kiểm tra mạng rồi thử lại."));
    EXPECT_TRUE(model.isOpen());
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.errorText(), QStringLiteral("Chưa cho lên bảng được. Kiểm tra mạng rồi thử lại."));
    EXPECT_EQ(closed.count(), 0);

    // pressAction clears the error before starting, and the new attempt hands PendingAction a
    // fresh completion.
    model.pressAction();
    EXPECT_EQ(pending.started, 2);
    EXPECT_TRUE(model.isRunning());
    EXPECT_TRUE(model.errorText().isEmpty());  // the retry clears the old error line
    pending.done(true, QString());
    EXPECT_FALSE(model.isOpen());
}

TEST_F(ConfirmDialogModelTest, SuccessCloses) {
    model.pressAction();
    pending.done(true, QString());
    EXPECT_FALSE(model.isOpen());
    EXPECT_FALSE(model.isRunning());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("action"));
}

TEST_F(ConfirmDialogModelTest, AnActionThatAnswersAtOnceIsHandled) {
    // This action calls its completion inside pressAction, before pressAction returns; complete
    // still sees the current attempt and running_ set, so the error is shown.
    model.show(kSwap, [](ConfirmDialogModel::Completion done) { done(false, QStringLiteral("Lỗi")); });
    model.pressAction();
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.errorText(), QStringLiteral("Lỗi"));
}

TEST_F(ConfirmDialogModelTest, ACompletionFromAnEarlierDialogIsIgnored) {
    model.pressAction();
    ConfirmDialogModel::Completion stale = pending.done;
    // show increments attempt_ and clears running_, so the kept completion's attempt number no
    // longer matches and complete returns early.
    model.show(kSwap, pending.action());  // a new question replaces the running one
    EXPECT_FALSE(model.isRunning());
    stale(true, QString());
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(closed.count(), 0);
}

TEST(ConfirmDialogModelQml, ActionRequestedAndFinish) {
    ConfirmDialogModel model;
    QSignalSpy requested(&model, &ConfirmDialogModel::actionRequested);
    QSignalSpy closed(&model, &ConfirmDialogModel::closed);
    model.show(QStringLiteral("Kết thúc lớp học?"), QString(), QStringLiteral("Ở lại lớp"),
               QStringLiteral("Kết thúc lớp"), true);
    EXPECT_TRUE(model.danger());

    // finish passes the current attempt_, but complete returns because nothing runs.
    model.finish(true);  // nothing is running: ignored
    EXPECT_TRUE(model.isOpen());

    model.pressAction();
    model.pressAction();
    EXPECT_EQ(requested.count(), 1);
    model.finish(false, QStringLiteral("Chưa kết thúc được."));
    EXPECT_EQ(model.errorText(), QStringLiteral("Chưa kết thúc được."));
    model.pressAction();
    model.finish(true);
    EXPECT_FALSE(model.isOpen());
    // The double press counted once; the retry counted a second time.
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(closed.count(), 1);

    // close cleared open_, so pressAction returns at once.
    model.pressAction();  // closed: nothing to do
    EXPECT_EQ(requested.count(), 2);
}

} // namespace
} // namespace vl::ui
