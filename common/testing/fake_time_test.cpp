/*
 * Checks that FakeTime fires timers in due order at their exact instants, repeats and stops
 * timers, fires a timer armed by a callback within the same advance and survives a timer deleted
 * by its own callback. It also checks that FakeRandom replays scripted uniform values.
 */
#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

using vl::testing::FakeRandom;
using vl::testing::FakeTime;

TEST(FakeTime, FiresTimersInDueOrderAndMovesTheClockToEach) {
    FakeTime time;
    std::vector<std::pair<char, qint64>> fired;
    const qint64 t0 = time.clock().monotonicMs();
    auto a = time.create([&] { fired.push_back({'a', time.clock().monotonicMs() - t0}); });
    auto b = time.create([&] { fired.push_back({'b', time.clock().monotonicMs() - t0}); });
    a->start(300);
    b->start(100);
    // Only b, due at 100, falls inside 250; a stays armed for 300.
    time.advance(250);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], std::make_pair('b', qint64(100)));
    time.advance(50);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], std::make_pair('a', qint64(300)));
    EXPECT_EQ(time.clock().monotonicMs() - t0, 300);
}

TEST(FakeTime, RepeatingTimerFiresEveryIntervalAndStops) {
    FakeTime time;
    int count = 0;
    auto t = time.create([&] { ++count; }, true);
    t->start(2000);
    // An interval of 2000 within 9999 fires at 2000, 4000, 6000 and 8000, which gives 4.
    time.advance(9999);
    EXPECT_EQ(count, 4);
    t->stop();
    time.advance(10000);
    EXPECT_EQ(count, 4);
}

TEST(FakeTime, TimerArmedFromACallbackFiresWithinTheSameAdvance) {
    FakeTime time;
    int second = 0;
    std::unique_ptr<vl::Timer> chained = time.create([&] { ++second; });
    auto first = time.create([&] { chained->start(100); });
    first->start(100);
    // first fires at 100 and arms chained for 200, which equals the target, so it fires in the
    // same call.
    time.advance(200);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(time.activeTimers(), 0);
}

TEST(FakeTime, ATimerDeletedByItsOwnCallbackIsSafe) {
    FakeTime time;
    std::unique_ptr<vl::Timer> t;
    // The callback resets the unique_ptr that owns the timer, destroying it while the callback
    // runs.
    t = time.create([&] { t.reset(); });
    t->start(10);
    time.advance(20);
    EXPECT_EQ(t, nullptr);
}

TEST(FakeRandom, UniformReturnsTheScriptedValue) {
    FakeRandom r;
    r.pushUniform(0.25);
    r.pushUniform(0.0);
    EXPECT_DOUBLE_EQ(r.uniform(), 0.25);
    EXPECT_DOUBLE_EQ(r.uniform(), 0.0);
}
