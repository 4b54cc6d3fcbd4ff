/*
 * These tests pin the broker's timing rules by driving it only through chooseSurface, request and
 * a fake clock. A surface choice younger than ten seconds answers the next own-origin request at
 * once with that surface's picker and is used up. Without a fresh choice, the request waits 1.5 s
 * and then gets the screen picker. A newer request denies the waiting one, a choice that arrives
 * while a request waits answers it at once, and foreign origins are denied without using up the
 * choice. Destroying the broker denies whatever request is still waiting.
 */
#include "shell/commands/capture_broker.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using vl::shell::CaptureBroker;
using vl::shell::CaptureDecision;
using vl::shell::SurfaceKind;
using Answers = std::vector<CaptureDecision>;

// The fixture's origin predicate accepts only this URL, so kForeign always fails it.
const QUrl kOwn(QStringLiteral("velinora://localhost"));
const QUrl kForeign(QStringLiteral("https://evil.example"));

class CaptureBrokerTest : public ::testing::Test {
protected:
    // The callback keeps a reference to `answers`, so the vector must outlive every answer the
    // broker can still deliver, including a late screen picker or the Deny sent on destruction.
    CaptureBroker::Decide recordInto(Answers& answers) {
        return [&answers](CaptureDecision d) { answers.push_back(d); };
    }

    vl::testing::FakeTime time;
    // Members are destroyed in reverse order, so the broker goes before the fake time it was built
    // from.
    CaptureBroker broker{time.clock(), time, [](const QUrl& origin) { return origin == kOwn; }};
};

TEST_F(CaptureBrokerTest, ChoiceWithinTenSecondsOpensItsPickerAtOnce) {
    broker.chooseSurface(SurfaceKind::Window);
    // 9'999 ms is the oldest a choice can be and still count; the next test shows 10'000 ms is
    // already stale.
    time.advance(9'999);
    Answers answers;
    broker.request(kOwn, recordInto(answers));
    EXPECT_EQ(answers, Answers{CaptureDecision::WindowPicker});
    EXPECT_FALSE(broker.hasWaitingRequest());
}

TEST_F(CaptureBrokerTest, StaleChoiceIsConsumedAndTheScreenPickerFollowsAfterOneAndAHalfSeconds) {
    broker.chooseSurface(SurfaceKind::Window);
    // At exactly 10'000 ms the choice is stale, so the request is queued instead of answered.
    time.advance(10'000);
    Answers first;
    broker.request(kOwn, recordInto(first));
    EXPECT_TRUE(first.empty());
    time.advance(1'499);
    EXPECT_TRUE(first.empty());
    // 1'499 + 1 = 1'500 ms after the request: the moment the delayed screen picker is delivered.
    time.advance(1);
    EXPECT_EQ(first, Answers{CaptureDecision::ScreenPicker});

    // The stale choice was used up by that request.
    Answers second;
    broker.request(kOwn, recordInto(second));
    EXPECT_TRUE(second.empty());
    time.advance(1'500);
    EXPECT_EQ(second, Answers{CaptureDecision::ScreenPicker});
}

TEST_F(CaptureBrokerTest, SecondRequestDeniesTheFirstAndOnlyTheSecondGetsTheScreenPicker) {
    Answers first, second;
    broker.request(kOwn, recordInto(first));
    time.advance(1'000);
    // Arriving at 1'000 ms, this denies the first request at once and starts its own 1.5 s wait,
    // which ends at 2'500 ms in total.
    broker.request(kOwn, recordInto(second));
    EXPECT_EQ(first, Answers{CaptureDecision::Deny});
    EXPECT_TRUE(second.empty());

    time.advance(500);  // the first request's 1.5 s: nothing for anyone
    EXPECT_EQ(first, Answers{CaptureDecision::Deny});
    EXPECT_TRUE(second.empty());
    time.advance(1'000);
    EXPECT_EQ(second, Answers{CaptureDecision::ScreenPicker});
    // A long extra wait shows that no timer left over from the denied request answers either side
    // again.
    time.advance(60'000);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(CaptureBrokerTest, ChoiceArrivingWhileARequestWaitsWins) {
    Answers answers;
    broker.request(kOwn, recordInto(answers));
    time.advance(1'499);
    // The choice lands 1 ms before the screen picker would fire and answers the waiting request
    // immediately.
    broker.chooseSurface(SurfaceKind::Window);
    EXPECT_EQ(answers, Answers{CaptureDecision::WindowPicker});
    time.advance(10'000);
    EXPECT_EQ(answers.size(), 1u);

    // It was consumed by that request.
    Answers next;
    broker.request(kOwn, recordInto(next));
    EXPECT_TRUE(next.empty());
    time.advance(1'500);  // answered before `next` goes: the broker outlives this test's locals
    EXPECT_EQ(next, Answers{CaptureDecision::ScreenPicker});
}

TEST_F(CaptureBrokerTest, ValidChoiceServesOneRequestOnly) {
    broker.chooseSurface(SurfaceKind::Screen);
    Answers first, second;
    broker.request(kOwn, recordInto(first));
    // The first request already used up the fresh choice, so this one falls back to the delayed
    // screen picker.
    broker.request(kOwn, recordInto(second));
    EXPECT_EQ(first, Answers{CaptureDecision::ScreenPicker});
    EXPECT_TRUE(second.empty());
    time.advance(1'500);
    EXPECT_EQ(second, Answers{CaptureDecision::ScreenPicker});
}

TEST_F(CaptureBrokerTest, ForeignOriginIsDeniedWithoutTouchingTheChoice) {
    broker.chooseSurface(SurfaceKind::Window);
    Answers foreign, own;
    // A foreign origin is denied synchronously, and the stored Window choice stays for the next
    // own request.
    broker.request(kForeign, recordInto(foreign));
    EXPECT_EQ(foreign, Answers{CaptureDecision::Deny});
    broker.request(kOwn, recordInto(own));
    EXPECT_EQ(own, Answers{CaptureDecision::WindowPicker});
}

TEST_F(CaptureBrokerTest, LaterChoiceReplacesTheEarlierOne) {
    broker.chooseSurface(SurfaceKind::Window);
    time.advance(5'000);
    broker.chooseSurface(SurfaceKind::Screen);
    time.advance(9'000);  // 14 s after the first choice, 9 s after the second
    Answers answers;
    broker.request(kOwn, recordInto(answers));
    EXPECT_EQ(answers, Answers{CaptureDecision::ScreenPicker});
}

TEST(CaptureBroker, WaitingRequestIsDeniedWhenTheBrokerGoes) {
    vl::testing::FakeTime time;
    Answers answers;
    {
        // This predicate accepts every origin, so the request is queued as own.
        CaptureBroker broker(time.clock(), time, [](const QUrl&) { return true; });
        broker.request(kOwn, [&](CaptureDecision d) { answers.push_back(d); });
    }
    // Leaving the scope destroyed the broker, which answered the waiting request with Deny right
    // away.
    EXPECT_EQ(answers, Answers{CaptureDecision::Deny});
    // Advancing past 1.5 s shows that no timer from the destroyed broker fires later.
    time.advance(2'000);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(CaptureBroker, SurfaceValuesAreExact) {
    EXPECT_EQ(vl::shell::surfaceFromText(QStringLiteral("screen")), SurfaceKind::Screen);
    EXPECT_EQ(vl::shell::surfaceFromText(QStringLiteral("window")), SurfaceKind::Window);
    // Matching is exact: case, surrounding spaces and unknown words all give no value.
    for (const char* text : {"", "Screen", "WINDOW", " window", "monitor", "tab"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(vl::shell::surfaceFromText(QLatin1String(text)).has_value());
    }
}

} // namespace
