/*
 * Drives PacedRefetch with fake time and fake randomness, and tests the pure kernel directly.
 * SlowQuery records each start time and keeps each `settled` callback open until a test releases
 * it. This lets the tests place notices before, during and after a read.
 */
#include "rt/paced_refetch.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>
#include <vector>

namespace vl::rt {
namespace {

// A query whose answers the test releases by hand; records when each run started.
struct SlowQuery {
    explicit SlowQuery(vl::testing::FakeTime& t) : time(t) {}
    vl::testing::FakeTime& time;
    std::vector<qint64> startedAt;
    std::vector<std::function<void()>> open;

    // The returned query only records; nothing settles until settleOldest is called.
    RefetchQuery query() {
        return [this](std::function<void()> settled) {
            startedAt.push_back(time.clock().monotonicMs());
            open.push_back(std::move(settled));
        };
    }
    // Settles in start order, matching the one-at-a-time rule of the kernel.
    void settleOldest() {
        auto settled = open.front();
        open.erase(open.begin());
        settled();
    }
};

class PacedRefetchTest : public ::testing::Test {
protected:
    qint64 t0() { return time.clock().monotonicMs(); }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    SlowQuery query{time};
};

TEST_F(PacedRefetchTest, TenNoticesIn100msGiveOneReadWithinTheSpreadAndOneMoreIfOneArrivesDuringIt) {
    PacedRefetch read(query.query(), time, random);
    const qint64 start = t0();
    random.pushUniform(0.8); // 400 ms
    for (int i = 0; i < 10; ++i) {
        // Every soon() draws a value, but only the first arms the timer; the other nine merge into
        // it.
        read.soon();
        time.advance(10);
    }
    // At 100 ms the 400 ms timer has not fired yet.
    EXPECT_TRUE(query.startedAt.empty());
    time.advance(1000);
    ASSERT_EQ(query.startedAt.size(), 1u);
    EXPECT_EQ(query.startedAt[0] - start, 400);
    EXPECT_LT(query.startedAt[0] - start, kRtSpreadMs);

    // A notice while the read is in flight: exactly one more read, after the first settles.
    random.pushUniform(0.1);
    read.soon();
    // The second call merges into the pending timer; when the timer fires the first read is still
    // open, so the kernel only sets the run-again flag.
    read.soon();
    time.advance(1000);
    // The timer fired but the first read is still open.
    EXPECT_EQ(query.startedAt.size(), 1u);
    // Settling the first read starts the queued one at once.
    query.settleOldest();
    ASSERT_EQ(query.startedAt.size(), 2u);
    // The second read settles with no run-again flag, so five more seconds start nothing.
    query.settleOldest();
    time.advance(5000);
    EXPECT_EQ(query.startedAt.size(), 2u);
}

TEST_F(PacedRefetchTest, TheLastReadStartsAfterTheLastRequest) {
    struct Case {
        std::vector<qint64> requestsAtMs; // soon() times
        qint64 settleAfterMs;             // how long each query takes
        size_t reads;
    };
    const Case cases[] = {
        {{0}, 50, 1},
        {{0, 100, 200, 300}, 50, 1},        // merged into the one pending timer (fires at 400 ms)
        {{0, 450}, 1000, 2},                // the second request arrives while the first read runs
        {{0, 450, 460, 470, 480}, 1000, 2}, // …and however many follow, one more read
        {{0, 1500}, 100, 2},                // far apart: two separate reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requestsAtMs.size());
        SlowQuery q{time};
        PacedRefetch read(q.query(), time, random);
        const qint64 start = t0();
        qint64 lastRequest = 0;
        for (qint64 at : c.requestsAtMs) {
            // Time moves 1 ms at a time, and an open read settles once `settleAfterMs` has passed
            // since the latest start.
            while (t0() - start < at) {
                time.advance(1);
                if (!q.open.empty() && time.clock().monotonicMs() - q.startedAt.back() >= c.settleAfterMs) q.settleOldest();
            }
            // One value per request, because soon() draws on every call.
            random.pushUniform(0.8);
            read.soon();
            lastRequest = t0();
        }
        // Five seconds is enough for every case's timers and reads to finish.
        for (int i = 0; i < 5000; ++i) {
            time.advance(1);
            if (!q.open.empty() && time.clock().monotonicMs() - q.startedAt.back() >= c.settleAfterMs) q.settleOldest();
        }
        EXPECT_EQ(q.startedAt.size(), c.reads);
        // Whatever the timing, no request is left without a read that began at or after it.
        EXPECT_GE(q.startedAt.back(), lastRequest);
    }
}

TEST_F(PacedRefetchTest, DirectCallCancelsThePendingTimerAndReadsAtOnce) {
    PacedRefetch read(query.query(), time, random);
    // 0.9 gives a 450 ms timer that the direct call at 100 ms cancels.
    random.pushUniform(0.9);
    read.soon();
    EXPECT_TRUE(read.pending());
    time.advance(100);
    read();
    EXPECT_FALSE(read.pending());
    ASSERT_EQ(query.startedAt.size(), 1u);
    query.settleOldest();
    // Shows the cancelled timer does not fire a second read later.
    time.advance(1000);
    EXPECT_EQ(query.startedAt.size(), 1u);
}

TEST_F(PacedRefetchTest, CancelDropsThePendingTimerAndTheRunAgainFlag) {
    PacedRefetch read(query.query(), time, random);
    read.now();
    // The second call finds the first in flight and sets the run-again flag.
    read.now(); // run again after the first
    random.pushUniform(0.5);
    // Arms a 250 ms timer, which cancel() then stops.
    read.soon();
    read.cancel();
    time.advance(1000);
    // After cancel, settling the first read starts nothing.
    query.settleOldest();
    EXPECT_EQ(query.startedAt.size(), 1u);
    // Cancel leaves nothing in flight, so a new call reads at once.
    read.now(); // still usable
    EXPECT_EQ(query.startedAt.size(), 2u);
}

TEST_F(PacedRefetchTest, RunsTheLatestQueryAndSurvivesBadAnswers) {
    int oldRuns = 0;
    int newRuns = 0;
    // This query settles inside the call, so each now() finishes synchronously.
    PacedRefetch read([&](std::function<void()> settled) { ++oldRuns; settled(); }, time, random);
    read.now();
    read.setQuery([&](std::function<void()> settled) {
        ++newRuns;
        settled();
        settled(); // a second answer is ignored
    });
    read.now();
    // Both calls run the new query, because each previous read already settled.
    read.now();
    EXPECT_EQ(oldRuns, 1);
    EXPECT_EQ(newRuns, 2);
    EXPECT_FALSE(read.inFlight());

    read.setQuery([](std::function<void()>) { throw std::runtime_error("network"); });
    read.now();
    // The throw is caught in apply and treated as settled.
    EXPECT_FALSE(read.inFlight()); // a throwing query counts as settled
}

TEST_F(PacedRefetchTest, AnAnswerAfterTheObjectIsGoneIsHarmless) {
    std::function<void()> late;
    {
        PacedRefetch read([&](std::function<void()> settled) { late = std::move(settled); }, time, random);
        read.now();
    }
    // The weak pointer in `settled` no longer locks, so the callback returns without touching
    // freed memory.
    late();
}

// Builds an expected step field by field for comparison with `==`.
PacedStep step(bool cancel, std::optional<qint64> arm, bool start) {
    PacedStep p;
    p.cancelTimer = cancel;
    p.armTimerMs = arm;
    p.startQuery = start;
    return p;
}

TEST(PacedKernel, Steps) {
    PacedState s;
    // 0.5 × 500 gives 250 ms.
    EXPECT_EQ(pacedSoon(s, 500, 0.5), step(false, 250, false));
    EXPECT_EQ(pacedSoon(s, 500, 0.1), PacedStep{});
    // A direct call cancels the pending timer and starts the query.
    EXPECT_EQ(pacedNow(s), step(true, std::nullopt, true));
    // Already in flight: nothing now, one more later.
    EXPECT_EQ(pacedNow(s), PacedStep{});
    EXPECT_TRUE(s.again);
    // Settling with the flag set starts the queued query.
    EXPECT_EQ(pacedSettled(s), step(false, std::nullopt, true));
    EXPECT_EQ(pacedSettled(s), PacedStep{});
    EXPECT_EQ(pacedTimerFired(s), PacedStep{}); // a timer that was cancelled does nothing
}

} // namespace
} // namespace vl::rt
