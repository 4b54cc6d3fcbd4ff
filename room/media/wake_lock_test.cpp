/*
 * Checks the wake lock against the fake inhibitor, granting and refusing requests by hand to set
 * when answers land. The fake hands out cookies from 7 upward and records each give-back, so
 * active shows what the desktop still holds.
 */
#include "room/media/wake_lock.h"

#include "app/bridge/testing/log_capture.h"
#include "room/media/testing/fake_screen_inhibitor.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using bridge::testing::LogCapture;
using testing::FakeScreenInhibitor;

// A refusal text containing ServiceUnknown, which the logged line must carry.
const QString kMissing =
    QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.ScreenSaver was not provided");

TEST(WakeLock, HeldWhileWantedAndGivenBackWithItsCookie) {
    FakeScreenInhibitor screen;
    WakeLock lock(screen);
    lock.setHeld(true);
    // The repeated setHeld(true) sends nothing.
    lock.setHeld(true);
    EXPECT_EQ(screen.inhibitCalls, 1);
    EXPECT_FALSE(lock.held()) << "not before the desktop answers";
    screen.grant();
    EXPECT_TRUE(lock.held());
    // The fake's first cookie is 7.
    EXPECT_EQ(screen.active, std::vector<quint32>{7});

    lock.windowShown();
    EXPECT_EQ(screen.inhibitCalls, 1) << "already held";

    lock.setHeld(false);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(screen.released, std::vector<quint32>{7});
    EXPECT_TRUE(screen.active.empty());
    lock.windowShown();
    EXPECT_EQ(screen.inhibitCalls, 1) << "not wanted";
}

TEST(WakeLock, ReleasedWhileTheAnswerIsOnItsWay) {
    FakeScreenInhibitor screen;
    WakeLock lock(screen);
    lock.setHeld(true);
    lock.setHeld(false);
    // Wanting it again while the first request is in flight sends no second request.
    lock.setHeld(true);
    EXPECT_EQ(screen.inhibitCalls, 1) << "one request in flight";
    lock.setHeld(false);
    // The grant lands after the last setHeld(false), so the callback gives the cookie straight
    // back.
    screen.grant();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(screen.active.empty()) << "given back as soon as it was granted";
}

TEST(WakeLock, AMissingServiceIsLoggedOnceAndNeverStopsAnything) {
    LogCapture capture;
    // Counts the log lines written by failed.
    auto failures = [&] { return capture.lines().filter("cannot"); };
    FakeScreenInhibitor screen;
    WakeLock lock(screen);
    lock.setHeld(true);
    screen.refuse(kMissing);
    EXPECT_FALSE(lock.held());
    ASSERT_EQ(failures().size(), 1);
    EXPECT_TRUE(failures()[0].startsWith("[room] ")) << capture.text().toStdString();
    EXPECT_TRUE(failures()[0].contains("ServiceUnknown"));

    // Showing the window asks again; another refusal or a failing give-back stays quiet.
    lock.windowShown();
    EXPECT_EQ(screen.inhibitCalls, 2);
    // This refusal is not logged, because the first failure was already reported.
    screen.refuse(kMissing);
    lock.setHeld(false);
    // Toggling sends a fresh request, which is then granted.
    lock.setHeld(true);
    screen.grant();
    EXPECT_TRUE(lock.held());
    // From here on give-backs fail, and they stay silent too.
    screen.uninhibitError = QStringLiteral("org.freedesktop.DBus.Error.NoReply: timeout");
    lock.setHeld(false);
    EXPECT_EQ(failures().size(), 1) << capture.text().toStdString();
}

TEST(WakeLock, GivenBackWhenDestroyedAndLateAnswersAreIgnored) {
    FakeScreenInhibitor screen;
    {
        WakeLock lock(screen);
        lock.setHeld(true);
        screen.grant();
    }
    // Destroying a lock that holds cookie 7 gives it back.
    EXPECT_TRUE(screen.active.empty());
    {
        WakeLock lock(screen);
        // Destroyed while its request is still pending.
        lock.setHeld(true);
    }
    screen.grant(); // the answer for a lock that is gone
    EXPECT_TRUE(screen.active.empty()) << "given back at once";
}

} // namespace
} // namespace vl::room
