/*
 * Drives the token loop's functions with hand-built States and compares each returned plan,
 * flattened to text by describe, with the expected action sequence. kHalf fixes the draw at 0.5,
 * so a planned wait is 3000 ms, and single cases pass 0.0 to get 1500 ms. The tests cover the
 * jitter formula, the first ask, failure and timeout accounting by ask id, the answers that end
 * the loop, and stop.
 */
#include "room/media/token_loop.h"

#include <gtest/gtest.h>

namespace vl::room::tokenloop {
namespace {

// One plan as text: "timeout 1 4000, ask 1, delay 1500, …".
std::string describe(const Plan& plan) {
    // An empty plan gives an empty string, which the tests read as nothing to do.
    std::string out;
    for (const Action& a : plan) {
        if (!out.empty()) out += ", ";
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Ask>) out += "ask " + std::to_string(x.id);
                else if constexpr (std::is_same_v<T, ArmAskTimeout>)
                    out += "timeout " + std::to_string(x.id) + " " + std::to_string(x.ms);
                else if constexpr (std::is_same_v<T, CancelAskTimeout>) out += "cancel timeout";
                else if constexpr (std::is_same_v<T, ArmDelay>) out += "delay " + std::to_string(x.ms);
                else if constexpr (std::is_same_v<T, CancelDelay>) out += "cancel delay";
                else if constexpr (std::is_same_v<T, UseToken>) out += "use " + x.connection.token.toStdString();
                else if constexpr (std::is_same_v<T, Switched>) out += "switched '" + x.deviceLabel.toStdString() + "'";
                else if constexpr (std::is_same_v<T, LeaveEnded>) out += "leave ended";
                else if constexpr (std::is_same_v<T, LeaveWithFlash>) out += "leave with " + x.flash.toStdString();
            },
            a);
    }
    return out;
}

const Draw kHalf = [] { return 0.5; };

TEST(TokenLoop, RetryWaitIsJitteredBetweenOneAndAHalfAndFourAndAHalfSeconds) {
    const struct {
        double r;
        qint64 ms;
    } cases[] = {{0.0, 1500}, {0.5, 3000}, {0.9999999, 4499}, {1.0, 4500}, {-0.2, 1500}, {7.0, 4500},
                 {std::nan(""), 1500}};
    // 0.9999999 shows the floor: 3000 × 1.4999999 lies just below 4500, so 4499; -0.2 and NaN fall
    // to 1500, and 7.0 is clamped to 4500.
    for (const auto& c : cases) EXPECT_EQ(retryDelayMs(c.r), c.ms) << c.r;
}

TEST(TokenLoop, FirstAskGoesAtOnceOnlyWhenOnline) {
    State online;
    // The 4000 ms timeout for ask 1 is armed before ask 1 goes out.
    EXPECT_EQ(describe(start(online, true, kHalf)), "timeout 1 4000, ask 1");
    EXPECT_EQ(describe(start(online, true, kHalf)), "") << "already running";
    State offline;
    // With the 0.5 draw: 3000 × (0.5 + 0.5) = 3000 ms before the first ask.
    EXPECT_EQ(describe(start(offline, false, kHalf)), "delay 3000");
    EXPECT_EQ(describe(delayFired(offline)), "timeout 1 4000, ask 1");
}

TEST(TokenLoop, FailuresWaitAndOnlyTheAskWaitedForCounts) {
    State s;
    start(s, true, kHalf);
    // A draw of 0.0 gives the shortest wait, 1500 ms.
    EXPECT_EQ(describe(answered(s, 1, TokenAnswer::serverError(), false, [] { return 0.0; })),
              "cancel timeout, delay 1500");
    // Coming online cancels that wait and asks at once, with id 2.
    EXPECT_EQ(describe(onlineAgain(s)), "cancel delay, timeout 2 4000, ask 2");
    EXPECT_EQ(describe(onlineAgain(s)), "") << "one ask at a time";
    // Ask 2 is cut off: waiting is cleared and the next wait, with kHalf, is 3000 ms.
    EXPECT_EQ(describe(askTimedOut(s, 2, kHalf)), "delay 3000");
    // The cut-off ask fails late: already counted.
    EXPECT_EQ(describe(answered(s, 2, TokenAnswer::networkError(), false, kHalf)), "");
    EXPECT_EQ(describe(delayFired(s)), "timeout 3 4000, ask 3");
    // waiting now holds 3, so the timeout of ask 2 no longer matches.
    EXPECT_EQ(describe(askTimedOut(s, 2, kHalf)), "") << "a stale timeout";
    // The cut-off ask still brings a token: it ends the loop.
    EXPECT_EQ(describe(answered(s, 2, TokenAnswer::token({"wss://m", "t2"}), false, kHalf)),
              "cancel timeout, use t2");
    // The cancel in that plan came from stop and was for ask 3's timeout; no delay was armed, so
    // no delay was cancelled.
    EXPECT_FALSE(s.running);
    EXPECT_EQ(describe(answered(s, 3, TokenAnswer::token({"wss://m", "t3"}), false, kHalf)), "")
        << "answers after the loop ended are dropped";
}

TEST(TokenLoop, RefusalsEndTheLoop) {
    const struct {
        const char* what;
        TokenAnswer answer;
        bool endInFlight;
        std::string plan;
    } cases[] = {
        {"token", TokenAnswer::token({"wss://m", "t"}), false, "cancel timeout, use t"},
        {"other device", TokenAnswer::otherDevice("MacBook của Lan"), false, "cancel timeout, switched 'MacBook của Lan'"},
        {"other device while ending", TokenAnswer::otherDevice(""), true, "cancel timeout, switched ''"},
        {"flash", TokenAnswer::refused("ended"), false, "cancel timeout, leave with ended"},
        {"flash while this window ends the class", TokenAnswer::refused("ended"), true, "cancel timeout, leave ended"},
    };
    // Each case starts a fresh online loop, so ask 1 is waited for with its timeout armed, which
    // is why every plan opens with cancel timeout.
    for (const auto& c : cases) {
        State s;
        start(s, true, kHalf);
        EXPECT_EQ(describe(answered(s, 1, c.answer, c.endInFlight, kHalf)), c.plan) << c.what;
        EXPECT_FALSE(s.running) << c.what;
    }
}

// The offline run never asked, so after the restart the first ask still has id 1.
TEST(TokenLoop, StopCancelsWhatIsArmedAndDropsLaterAnswers) {
    State s;
    start(s, false, kHalf);
    EXPECT_EQ(describe(stop(s)), "cancel delay");
    EXPECT_EQ(describe(delayFired(s)), "");
    EXPECT_EQ(describe(onlineAgain(s)), "");
    start(s, true, kHalf);
    EXPECT_EQ(describe(stop(s)), "cancel timeout");
    // A token after stop is dropped like any other answer.
    EXPECT_EQ(describe(answered(s, 1, TokenAnswer::token({"u", "t"}), false, kHalf)), "");
    // A second stop plans nothing because running is already false.
    EXPECT_EQ(describe(stop(s)), "");
}

} // namespace
} // namespace vl::room::tokenloop
