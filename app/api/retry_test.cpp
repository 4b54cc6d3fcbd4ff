#include "app/api/retry.h"

#include "app/api/server_flagged.h"
#include "app/api/testing/fake_transport.h"
#include "app/bridge/testing/capture.h"
#include "common/keys.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QSet>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using testing::FakeTransport;

ApiResult failed(ApiError e) { return ApiResult::failure(std::move(e)); }
ApiError status(int s) {
    ApiError e;
    e.reachedServer = true;
    e.httpStatus = s;
    return e;
}
ApiError code(const QString& c) {
    ApiError e = status(200);
    e.errors = {{c, QJsonObject{{"code", c}}}};
    return e;
}
ApiResult success() { return ApiResult{QJsonObject{{"ok", true}}, std::nullopt}; }

// A command that answers from a script, at once, and counts its runs.
struct ScriptedCommand {
    std::deque<ApiResult> answers;
    int runs = 0;
    Command command() {
        return [this](ApiDone done) {
            ++runs;
            ApiResult next = answers.front();
            answers.pop_front();
            done(next);
        };
    }
};

struct Outcome {
    std::vector<ApiResult> results;
    ApiDone done() {
        return [this](const ApiResult& r) { results.push_back(r); };
    }
};

TEST(Retry, JitteredDelay) {
    struct Case {
        qint64 base;
        double uniform;
        qint64 expected;
    };
    const Case cases[] = {{400, 0.0, 200}, {400, 0.5, 400}, {400, 0.999999, 600}, {1200, 0.0, 600},
                          {1200, 0.25, 900}, {1200, 0.999999, 1800}, {400, 0.1234, 249}};
    for (const Case& c : cases) EXPECT_EQ(jitteredDelay(c.base, c.uniform), c.expected) << c.base << " " << c.uniform;
}

class RetryTest : public ::testing::Test {
protected:
    RetryPolicy policy(Retryable retryable = isTransient) {
        RetryPolicy p;
        p.wait = waits.asWait();
        p.retryable = std::move(retryable);
        p.random = &random;
        return p;
    }
    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    TimerWait waits{time};
};

TEST_F(RetryTest, A503ThenSuccessReturnsTheSuccessAfterOneJitteredWait) {
    for (const auto& [uniform, wait] : std::vector<std::pair<double, qint64>>{{0.0, 200}, {0.25, 300}, {0.999, 600}}) {
        SCOPED_TRACE(wait);
        ScriptedCommand cmd;
        cmd.answers = {failed(status(503)), success()};
        random.pushUniform(uniform);
        Outcome out;
        retryTransient(cmd.command(), policy(), out.done());
        EXPECT_EQ(cmd.runs, 1);
        EXPECT_EQ(time.msToNextTimer(), wait);
        time.advance(wait - 1);
        EXPECT_EQ(cmd.runs, 1);
        time.advance(1);
        EXPECT_EQ(cmd.runs, 2);
        ASSERT_EQ(out.results.size(), 1u);
        EXPECT_TRUE(out.results[0].ok());
        EXPECT_EQ(time.activeTimers(), 0);
    }
}

TEST_F(RetryTest, WhichFailuresAreRetried) {
    struct Case {
        const char* name;
        ApiError error;
        bool keyed;
        int runs;  // with the same failure every time
    };
    const Case cases[] = {
        {"network", ApiError::local("down"), false, 3},
        {"HTTP 502", status(502), false, 3},
        {"UNAVAILABLE", code("UNAVAILABLE"), false, 3},
        {"INTERNAL by default", code("INTERNAL"), false, 1},
        {"INTERNAL with a key", code("INTERNAL"), true, 3},
        {"FORBIDDEN", code("FORBIDDEN"), true, 1},
        {"RATE_LIMITED", code("RATE_LIMITED"), true, 1},
        {"unreadable", [] { ApiError e = status(200); e.unreadable = true; return e; }(), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCommand cmd;
        cmd.answers = {failed(c.error), failed(c.error), failed(c.error)};
        Outcome out;
        retryTransient(cmd.command(), policy(c.keyed ? Retryable(isRetryableKeyed) : Retryable(isTransient)), out.done());
        time.advance(10'000);
        EXPECT_EQ(cmd.runs, c.runs);
        ASSERT_EQ(out.results.size(), 1u);
        EXPECT_FALSE(out.results[0].ok());
    }
}

TEST_F(RetryTest, GivesUpAfterTheLastDelayWithTheLastFailure) {
    ScriptedCommand cmd;
    cmd.answers = {failed(status(500)), failed(ApiError::local("down")), failed(code("UNAVAILABLE"))};
    random.pushUniform(0.5);
    random.pushUniform(0.0);
    Outcome out;
    retryTransient(cmd.command(), policy(), out.done());
    EXPECT_EQ(time.msToNextTimer(), 400);
    time.advance(400);
    EXPECT_EQ(time.msToNextTimer(), 600);
    time.advance(600);
    EXPECT_EQ(cmd.runs, 3);
    ASSERT_EQ(out.results.size(), 1u);
    EXPECT_EQ(out.results[0].error->errors.first().code(), "UNAVAILABLE");
    EXPECT_EQ(time.activeTimers(), 0);
}

// A keyed command through the real pipeline: every attempt sends the same idempotency key.
class KeyedRetryTest : public RetryTest {
protected:
    bridge::BridgeConfig bridgeConfig() {
        bridge::BridgeConfig c;
        c.invoker = &shell;
        c.windowLabel = "main";
        c.deviceKeys = &deviceKeys;
        c.settingsPath = dir.filePath("settings.ini");
        return c;
    }
    ApiClientConfig clientConfig() {
        ApiClientConfig c;
        c.endpoint = QUrl("http://127.0.0.1:1/edu/graphql");
        c.transport = &transport;
        c.credentials = &credentials;
        c.random = &idRandom;
        return c;
    }
    QTemporaryDir dir;
    bridge::testing::FakeInvoker shell;
    vl::testing::FakeRandom idRandom;
    bridge::DeviceKeyStore deviceKeys{idRandom};
    bridge::Bridge bridge{bridgeConfig()};
    SessionCredentials credentials{bridge};
    FakeTransport transport;
    ApiClient client{clientConfig()};
};

TEST_F(KeyedRetryTest, SameIdempotencyKeyOnEveryAttempt) {
    shell.secrets = {{"session-token", "tok"}, {"device-key", "dk"}};
    const QString key = newKey(idRandom);
    const Command start = client.command("ClassroomStartQuizRun", {{"sessionId", "s-1"}, {"quizId", "q-1"}, {"idempotencyKey", key}});
    random.pushUniform(0.1);  // 400 × 0.6 = 240 ms
    random.pushUniform(0.9);  // 1200 × 1.4 = 1680 ms
    Outcome out;
    retryTransient(start, policy(isRetryableKeyed), out.done());
    bridge::testing::settle(shell);
    ASSERT_EQ(transport.sent().size(), 1u);
    transport.answerNext(FakeTransport::refusal("INTERNAL", "overloaded"));
    EXPECT_EQ(time.msToNextTimer(), 240);
    time.advance(240);
    ASSERT_EQ(transport.sent().size(), 2u);
    transport.answerNext(FakeTransport::json(503, {}));
    EXPECT_EQ(time.msToNextTimer(), 1680);
    time.advance(1680);
    ASSERT_EQ(transport.sent().size(), 3u);
    transport.answerNext(FakeTransport::data({{"startQuizRun", QJsonObject{{"id", "run-1"}}}}));

    ASSERT_EQ(out.results.size(), 1u);
    EXPECT_TRUE(out.results[0].ok());
    QSet<QByteArray> requestIds;
    for (const auto& sent : transport.sent()) {
        EXPECT_EQ(sent.operationName(), "ClassroomStartQuizRun");
        EXPECT_EQ(sent.variables().value("idempotencyKey").toString(), key);
        requestIds.insert(sent.header("X-Request-ID"));
    }
    EXPECT_EQ(requestIds.size(), 3);  // a fresh request id per attempt
}

TEST(ServerFlagged, MarksOnlyServerFailures) {
    struct Case {
        const char* name;
        ApiResult result;
        bool flagged;
    };
    const Case cases[] = {
        {"server", failed(code("INTERNAL")), true},
        {"HTTP 500", failed(status(500)), true},
        {"empty result", failed(ApiError::emptyResultFailure()), true},
        {"network", failed(ApiError::local("down")), false},
        {"refusal", failed(code("FORBIDDEN")), false},
        {"success", success(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCommand cmd;
        cmd.answers = {c.result};
        Outcome out;
        serverFlagged(cmd.command())(out.done());
        ASSERT_EQ(out.results.size(), 1u);
        EXPECT_EQ(out.results[0].ok(), c.result.ok());
        if (!c.result.ok()) {
            EXPECT_EQ(out.results[0].error->serverFlag, c.flagged);
            EXPECT_EQ(classifyError(*out.results[0].error).serverFlag, c.flagged);
            EXPECT_EQ(classifyError(*out.results[0].error).kind, classifyError(*c.result.error).kind);
        }
    }
}

TEST_F(RetryTest, TimerWaitsEndWithTheirOwner) {
    int fired = 0;
    {
        TimerWait local(time);
        local.wait(100, [&] { ++fired; });
        local.wait(50, [&] { ++fired; });
        EXPECT_EQ(local.pending(), 2);
        time.advance(60);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(local.pending(), 1);
    }
    time.advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(time.activeTimers(), 0);
}

} // namespace
} // namespace vl::api
