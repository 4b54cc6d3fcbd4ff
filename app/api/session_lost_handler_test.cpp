/*
 * Runs SessionLostHandler over ClientRig's fake shell with hooks that log each application step as
 * text. Each test then checks the order of the steps, whether the token was still in memory at
 * navigation, and what the shell's secret store holds afterwards. The fixture's fields supply the
 * hooks' answers and are read at call time.
 */
#include "app/api/session_lost_handler.h"

#include "app/api/testing/client_rig.h"
#include "app/bridge/testing/capture.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::api {
namespace {

using bridge::testing::Capture;
using bridge::testing::settle;
using R = SignedOutReason;

class SessionLostHandlerTest : public ::testing::Test, protected testing::ClientRig {
protected:
    // The stored token is read into the credentials before any test reports a loss.
    void SetUp() override {
        Capture<Credentials> read;
        credentials.prepare(read.reply());
        settle(shell);
        handler.setHooks(hooks());
    }

    // Records every step the application sees, in order.
    SessionLostHooks hooks() {
        SessionLostHooks h;
        h.storedReason = [this] { return stored; };
        h.linkSessionEntered = [this] { return linkEntered; };
        h.linkEndStored = [this] { return linkEnd; };
        // resetStore and setSignedOut clear and write `stored` as the application store would, so
        // storedReason reflects the run so far.
        h.resetStore = [this] {
            steps << "reset";
            stored.reset();
        };
        h.storeLinkEnd = [this](R r, const QString& at) { steps << "link-end " + wireName(r) + " " + at; };
        h.setSignedOut = [this](R r) {
            steps << "signed-out " + wireName(r);
            stored = r;
        };
        h.clearCache = [this] { steps << "clear-cache"; };
        h.navigate = [this](const QString& route) {
            // Records whether the token was still in memory, which shows that endSession ran
            // before navigation.
            steps << "navigate " + route + (credentials.token() ? " with token" : " without token");
            if (onNavigate) onNavigate();
        };
        return h;
    }

    // Uses the rig's fake clock, so the link-end time in the log is fixed.
    SessionLostHandler handler{credentials, time.clock()};

    std::optional<R> stored;
    bool linkEntered = false;
    bool linkEnd = false;
    QStringList steps;
    std::function<void()> onNavigate;
};

TEST_F(SessionLostHandlerTest, SignOutPathInOrder) {
    EXPECT_TRUE(handler.report(R::PASSWORD_RESET));
    EXPECT_EQ(steps, QStringList({"reset", "signed-out PASSWORD_RESET", "clear-cache", "navigate /dang-nhap without token"}));
    settle(shell);
    EXPECT_FALSE(shell.secrets.contains("session-token"));
    EXPECT_TRUE(shell.secrets.contains("device-key"));
}

// An entered link session turns EXPIRED into SESSION_ENDED and stores it with the fake wall time
// as UTC ISO text with milliseconds. The cache is cleared only after navigating to the join route.
TEST_F(SessionLostHandlerTest, LinkSessionEndGoesToJoinBeforeTheCacheIsCleared) {
    linkEntered = true;
    EXPECT_TRUE(handler.report(R::EXPIRED));
    EXPECT_EQ(steps, QStringList({"reset", "link-end SESSION_ENDED 2026-09-21T14:13:20.000Z", "navigate /j without token",
                                  "clear-cache"}));
}

TEST_F(SessionLostHandlerTest, AnEndAlreadyStoredIsKept) {
    linkEntered = true;
    linkEnd = true;
    EXPECT_TRUE(handler.report(R::SESSION_CANCELLED));
    EXPECT_EQ(steps, QStringList({"reset", "navigate /j without token", "clear-cache"}));
}

// The stored LOCKED beats the reported EXPIRED, and a report made from inside navigate returns
// false because the handler is still running.
TEST_F(SessionLostHandlerTest, FirstReasonWinsAndReportsDuringARunAreIgnored) {
    stored = R::LOCKED;
    onNavigate = [this] { EXPECT_FALSE(handler.report(R::EXPIRED)); };
    EXPECT_TRUE(handler.report(R::EXPIRED));
    EXPECT_EQ(steps, QStringList({"reset", "signed-out LOCKED", "clear-cache", "navigate /dang-nhap without token"}));
}

TEST_F(SessionLostHandlerTest, AReportFromAnOlderGenerationChangesNothing) {
    const quint64 old = credentials.generation();
    credentials.setToken("new-session");
    settle(shell);
    EXPECT_FALSE(handler.report(R::EXPIRED, old));
    EXPECT_TRUE(steps.isEmpty());
    settle(shell);
    EXPECT_EQ(shell.secrets.value("session-token"), "new-session");
    EXPECT_EQ(credentials.token(), "new-session");

    EXPECT_TRUE(handler.report(R::EXPIRED, credentials.generation()));
    // After the run this generation is not current, so the report is ignored; a single clear-cache
    // shows a single run.
    EXPECT_FALSE(handler.report(R::EXPIRED, credentials.generation() - 1));  // the same loss, seen late
    EXPECT_EQ(steps.count("clear-cache"), 1);
}

TEST_F(SessionLostHandlerTest, RunsWithoutHooks) {
    handler.setHooks({});
    EXPECT_TRUE(handler.report(std::nullopt));
    settle(shell);
    EXPECT_FALSE(shell.secrets.contains("session-token"));
}

} // namespace
} // namespace vl::api
