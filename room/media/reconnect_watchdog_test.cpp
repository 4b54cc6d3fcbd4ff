/*
 * Tests drive the watchdog's pure functions with hand-picked monotonic times and check the timer
 * step and lost moment they return; each test has a fresh WatchdogState, so the calls within a
 * test form one sequence.
 */
#include "room/media/reconnect_watchdog.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using Timer = WatchdogStep::Timer;

TEST(ReconnectWatchdog, LostMomentMovesBackToTheHintByAtMost15Seconds) {
    const struct {
        const char* what;
        std::optional<qint64> hint;
        qint64 lost;
    } cases[] = {
        {"no hint", std::nullopt, 100'000},
        {"hint 5 s earlier", 95'000, 95'000},
        {"hint exactly 15 s earlier", 85'000, 85'000},
        {"hint 15.001 s earlier is capped", 84'999, 85'000},
        {"hint far earlier is capped", 0, 85'000},
        {"hint later than the start changes nothing", 110'000, 100'000},
        {"hint at the start", 100'000, 100'000},
    };
    // Every case uses a reconnection start of 100'000, so the cap lands at 100'000 − 15'000 =
    // 85'000.
    for (const auto& c : cases) EXPECT_EQ(lostMoment(100'000, c.hint), c.lost) << c.what;
}

TEST(ReconnectWatchdog, ArmsAtTheFirstReconnectionAndCancelsOnAnyOtherState) {
    WatchdogState s;
    WatchdogStep step = watchdogOnState(s, ConnectionState::Connected, 1'000, std::nullopt);
    EXPECT_EQ(step.timer, Timer::Keep);

    // First reconnection at 10'000 with no hint: due at 10'000 + 60'000.
    step = watchdogOnState(s, ConnectionState::Reconnecting, 10'000, std::nullopt);
    EXPECT_EQ(step.timer, Timer::Arm);
    EXPECT_EQ(step.dueMs, 70'000);

    // A signal reconnection after a media one keeps the first start.
    step = watchdogOnState(s, ConnectionState::SignalReconnecting, 30'000, std::nullopt);
    EXPECT_EQ(step.timer, Timer::Arm);
    EXPECT_EQ(step.dueMs, 70'000);

    // Connected before the deadline both cancels and clears the start.
    step = watchdogOnState(s, ConnectionState::Connected, 69'000, std::nullopt);
    EXPECT_EQ(step.timer, Timer::Cancel);
    EXPECT_FALSE(s.reconnectStart);
    EXPECT_FALSE(watchdogLostSince(s, std::nullopt));

    // A new reconnection starts a new window.
    step = watchdogOnState(s, ConnectionState::Reconnecting, 80'000, std::nullopt);
    // 80'000 + 60'000; the old start was dropped by the Connected state.
    EXPECT_EQ(step.dueMs, 140'000);
}

TEST(ReconnectWatchdog, ADisconnectAfterReconnectionKeepsTheLostMoment) {
    WatchdogState s;
    watchdogOnState(s, ConnectionState::Reconnecting, 10'000, std::nullopt);
    EXPECT_EQ(watchdogOnState(s, ConnectionState::Disconnected, 20'000, std::nullopt).timer, Timer::Cancel);
    EXPECT_EQ(watchdogLostSince(s, std::nullopt), 10'000);
    EXPECT_EQ(watchdogLostSince(s, 4'000), 4'000);
    // Only a connection clears it; a second cancel has nothing to cancel.
    EXPECT_EQ(watchdogOnState(s, ConnectionState::Connecting, 21'000, std::nullopt).timer, Timer::Keep);
    EXPECT_EQ(watchdogLostSince(s, std::nullopt), 10'000);
}

TEST(ReconnectWatchdog, AHintMovesAnArmedWatchdogOnly) {
    WatchdogState s;
    EXPECT_EQ(watchdogOnHint(s, 1'000).timer, Timer::Keep);
    watchdogOnState(s, ConnectionState::Reconnecting, 50'000, std::nullopt);
    // Hint 40'000 is 10 s before the start at 50'000, within the cap, so due becomes 40'000 +
    // 60'000.
    const WatchdogStep step = watchdogOnHint(s, 40'000);
    EXPECT_EQ(step.timer, Timer::Arm);
    EXPECT_EQ(step.dueMs, 100'000);
    watchdogFired(s);
    // Once fired the watchdog is disarmed, so even an earlier hint moves nothing.
    EXPECT_EQ(watchdogOnHint(s, 39'000).timer, Timer::Keep);
}

} // namespace
} // namespace vl::room
