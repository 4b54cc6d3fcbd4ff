/*
 * Tests DelayedCalls on FakeTime: calls run at their due times in time order, a call may schedule
 * another, and cancelled calls never run.
 */
#include "devserver/control/delayed_calls.h"

#include "common/testing/fake_time.h"

#include <QStringList>
#include <gtest/gtest.h>

using vl::devserver::DelayedCalls;

namespace {

TEST(DelayedCalls, RunEachCallOnceWhenItsTimeComes) {
    vl::testing::FakeTime time;
    DelayedCalls calls(time);
    QStringList ran;
    calls.after(300, [&] { ran << "b"; });
    calls.after(100, [&] {
        ran << "a";
        calls.after(100, [&] { ran << "a2"; });  // scheduled from a call
    });
    // Both calls wait; the nested one does not exist until "a" runs.
    EXPECT_EQ(calls.pending(), 2);

    time.advance(99);
    EXPECT_TRUE(ran.isEmpty());
    time.advance(1);
    EXPECT_EQ(ran, QStringList({"a"}));
    // The nested call is due at 200 and "b" at 300, so "a2" runs first.
    time.advance(1'000);
    EXPECT_EQ(ran, QStringList({"a", "a2", "b"}));
    EXPECT_EQ(calls.pending(), 0);
}

TEST(DelayedCalls, CancelledCallsNeverRun) {
    vl::testing::FakeTime time;
    DelayedCalls calls(time);
    bool ran = false;
    calls.after(10, [&] { ran = true; });
    calls.cancelAll();
    time.advance(100);
    EXPECT_FALSE(ran);
    // The test expects no timer left active once the entries are cleared.
    EXPECT_EQ(time.activeTimers(), 0);
}

} // namespace
