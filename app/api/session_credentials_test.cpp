/*
 * Tests SessionCredentials against a bridge driven by a fake shell invoker and fake time. Each
 * test sets the fake shell's secret map or its failures, calls prepare, setToken, deleteToken,
 * endSession or reload, and then lets the shell answer with settle or deliverNext so it can check
 * replies, memory, generation and the store. Together they check read sharing and caching, that
 * failures are not remembered, the generation count, the ordering between a read and a concurrent
 * write, the time bound, and the channel token reader.
 */
#include "app/api/session_credentials.h"

#include "app/bridge/testing/capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using bridge::testing::Capture;
using bridge::testing::FakeInvoker;
using bridge::testing::settle;

class SessionCredentialsTest : public ::testing::Test {
protected:
    // The bridge gets the fake invoker, the fixture's device keys, a settings file inside the
    // temporary directory and the fake clock, so no real store or file is touched.
    bridge::BridgeConfig config() {
        bridge::BridgeConfig c;
        c.invoker = &shell;
        c.windowLabel = "main";
        c.deviceKeys = &deviceKeys;
        c.settingsPath = dir.filePath("settings.ini");
        c.clock = &clock;
        return c;
    }

    QTemporaryDir dir;
    FakeInvoker shell;
    vl::testing::FakeRandom random;
    vl::testing::FakeClock clock;
    bridge::DeviceKeyStore deviceKeys{random};
    // Declared after every member config() reads, because members are initialised in declaration
    // order.
    bridge::Bridge bridge{config()};
    vl::testing::FakeTime time;
    SessionCredentials credentials{bridge, time};
};

TEST_F(SessionCredentialsTest, OneStoreReadServesEveryRequestAfterIt) {
    shell.secrets = {{"session-token", "tok-1"}, {"device-key", "dk-1"}};
    Capture<Credentials> a, b, c;
    credentials.prepare(a.reply());
    credentials.prepare(b.reply());
    EXPECT_TRUE(a.results.empty());
    // Both prepare calls joined one read, so a single settle answers both.
    settle(shell);
    ASSERT_EQ(a.results.size(), 1u);
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(a.only().value.token, "tok-1");
    EXPECT_EQ(a.only().value.deviceKey, "dk-1");
    // The first read starts generation 1, even though nothing was written.
    EXPECT_EQ(a.only().value.generation, 1u);
    EXPECT_EQ(b.only().value.token, "tok-1");
    // The store call count is kept so that a later request can prove it made no new call.
    const int storeCalls = int(shell.calls().size());

    // From memory: at once, with no call to the credential store.
    credentials.prepare(c.reply());
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_EQ(c.only().value.token, "tok-1");
    EXPECT_EQ(int(shell.calls().size()), storeCalls);
}

TEST_F(SessionCredentialsTest, StoreFailureFailsTheRequestAndIsNotRemembered) {
    // Every secret_get fails with this text until the failure is lifted.
    shell.fail("secret_get", "kho khoá bị khoá");
    Capture<Credentials> first, second;
    credentials.prepare(first.reply());
    settle(shell);
    ASSERT_EQ(first.results.size(), 1u);
    EXPECT_FALSE(first.only().ok());
    EXPECT_EQ(first.only().error, "kho khoá bị khoá");
    // The failure left nothing in memory, so the next prepare must read again.
    EXPECT_FALSE(credentials.isLoaded());

    shell.on("secret_get", {});
    shell.secrets = {{"device-key", "dk"}};
    credentials.prepare(second.reply());
    settle(shell);
    ASSERT_TRUE(second.only().ok());
    // The second read succeeds with no session-token entry, which shows up as no value rather than
    // an empty string.
    EXPECT_EQ(second.only().value.token, std::nullopt);
    EXPECT_EQ(second.only().value.deviceKey, "dk");
}

TEST_F(SessionCredentialsTest, EveryTokenChangeStartsAGeneration) {
    shell.secrets = {{"device-key", "dk"}};
    Capture<Credentials> read;
    credentials.prepare(read.reply());
    settle(shell);
    EXPECT_EQ(credentials.generation(), 1u);

    Capture<bridge::Empty> set;
    credentials.setToken("tok-A", set.reply());
    EXPECT_EQ(credentials.token(), std::nullopt);  // memory follows the store
    settle(shell);
    EXPECT_TRUE(set.only().ok());
    EXPECT_EQ(credentials.token(), "tok-A");
    EXPECT_EQ(credentials.generation(), 2u);
    EXPECT_EQ(shell.secrets.value("session-token"), "tok-A");

    credentials.setToken("tok-A");  // the same token: no new generation
    settle(shell);
    EXPECT_EQ(credentials.generation(), 2u);

    credentials.deleteToken();
    EXPECT_EQ(credentials.token(), std::nullopt);  // at once
    // deleteToken bumps before the store answers: generation 3 is visible before settle.
    EXPECT_EQ(credentials.generation(), 3u);
    settle(shell);
    EXPECT_FALSE(shell.secrets.contains("session-token"));
}

TEST_F(SessionCredentialsTest, FailedWriteKeepsThePreviousSession) {
    shell.secrets = {{"session-token", "old"}, {"device-key", "dk"}};
    Capture<Credentials> read;
    credentials.prepare(read.reply());
    settle(shell);
    shell.fail("secret_set", "không ghi được");
    Capture<bridge::Empty> set;
    credentials.setToken("new", set.reply());
    settle(shell);
    EXPECT_FALSE(set.only().ok());
    // The failed write changed neither the token nor the generation, which stays at 1 from the
    // read.
    EXPECT_EQ(credentials.token(), "old");
    EXPECT_EQ(credentials.generation(), 1u);
}

TEST_F(SessionCredentialsTest, EndSessionOnlyForTheCurrentGeneration) {
    shell.secrets = {{"session-token", "old"}, {"device-key", "dk"}};
    Capture<Credentials> read;
    credentials.prepare(read.reply());
    settle(shell);
    const quint64 oldGeneration = credentials.generation();
    credentials.setToken("new");
    settle(shell);

    // A stale generation returns false and sends no delete to the store.
    EXPECT_FALSE(credentials.endSession(oldGeneration));
    settle(shell);
    EXPECT_EQ(credentials.token(), "new");
    EXPECT_EQ(shell.secrets.value("session-token"), "new");

    const quint64 current = credentials.generation();
    EXPECT_TRUE(credentials.endSession(current));
    EXPECT_EQ(credentials.token(), std::nullopt);
    EXPECT_EQ(credentials.generation(), current + 1);
    settle(shell);
    EXPECT_FALSE(shell.secrets.contains("session-token"));

    // Without a token the session still ends: what was sent before is old from now on.
    EXPECT_TRUE(credentials.endSession(current + 1));
    EXPECT_EQ(credentials.generation(), current + 2);
}

TEST_F(SessionCredentialsTest, TokenWrittenDuringTheFirstReadWins) {
    shell.secrets = {{"session-token", "stale"}, {"device-key", "dk"}};
    bridge.getDeviceKey([](const auto&) {});  // the device key is known to the process already
    settle(shell);

    Capture<Credentials> read;
    credentials.prepare(read.reply());  // reads the token from the store; the key comes from memory
    credentials.setToken("fresh");
    ASSERT_TRUE(shell.deliverNext());  // the read finds "stale"
    ASSERT_TRUE(shell.deliverNext());  // the write of "fresh" is confirmed
    QCoreApplication::sendPostedEvents();  // the device key arrives: the read completes
    ASSERT_EQ(read.results.size(), 1u);
    // The trace: the read finds "stale", then setToken's callback sets tokenKnown_ and "fresh",
    // and finishRead sees tokenKnown_ and keeps "fresh" instead of the token the read found.
    EXPECT_EQ(read.only().value.token, "fresh");
    EXPECT_EQ(credentials.token(), "fresh");
}

TEST_F(SessionCredentialsTest, ReloadReadsTheStoreAgain) {
    shell.secrets = {{"session-token", "a"}, {"device-key", "dk"}};
    Capture<Credentials> first;
    credentials.prepare(first.reply());
    settle(shell);
    shell.secrets.insert("session-token", "b");  // another window signed in again
    credentials.reload();
    Capture<Credentials> second;
    credentials.prepare(second.reply());
    settle(shell);
    EXPECT_EQ(second.only().value.token, "b");
    // The token went from "a" to "b", so the reread bumps the generation from 1 to 2.
    EXPECT_EQ(second.only().value.generation, 2u);

    credentials.reload();  // nothing changed: same generation
    Capture<Credentials> third;
    credentials.prepare(third.reply());
    settle(shell);
    // The reread found the same token, so finishRead saw no change and did not bump.
    EXPECT_EQ(third.only().value.generation, 2u);
}

TEST_F(SessionCredentialsTest, AReadThatNeverAnswersFailsEveryWaitingCallerAtTheBound) {
    shell.secrets = {{"session-token", "tok-1"}, {"device-key", "dk"}};
    Capture<Credentials> a, b;
    credentials.prepare(a.reply());
    // The bound starts with the first read: a joins at 0 ms and b at 7500 ms, nothing fails at
    // 14999 ms, and both fail at 15000 ms.
    time.advance(kCredentialReadBoundMs / 2);
    credentials.prepare(b.reply());  // joins the read in progress: same bound
    time.advance(kCredentialReadBoundMs / 2 - 1);
    EXPECT_TRUE(a.results.empty());
    time.advance(1);
    ASSERT_EQ(a.results.size(), 1u);
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(a.only().error, credentialReadTimeoutText());
    EXPECT_EQ(b.only().error, credentialReadTimeoutText());
    // Nothing was learnt: no "no token" in memory, no new generation.
    EXPECT_FALSE(credentials.isLoaded());
    EXPECT_EQ(credentials.token(), std::nullopt);
    EXPECT_EQ(credentials.generation(), 0u);

    // The late answer is dropped; the next caller reads again and gets the token.
    settle(shell);
    EXPECT_FALSE(credentials.isLoaded());
    Capture<Credentials> c;
    credentials.prepare(c.reply());
    settle(shell);
    ASSERT_TRUE(c.only().ok());
    EXPECT_EQ(c.only().value.token, "tok-1");
    EXPECT_EQ(time.activeTimers(), 0);  // the bound is disarmed once the read answered
}

TEST_F(SessionCredentialsTest, TheChannelsTokenComesFromMemoryOnceRead) {
    struct Case {
        const char* name;
        QMap<QString, QString> secrets;
        bool storeFails;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"stored token", {{"session-token", "tok-1"}, {"device-key", "dk"}}, false, QString("tok-1")},
        {"no token stored", {{"device-key", "dk"}}, false, QString("")},
        {"store cannot be read", {{"session-token", "tok-1"}}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.secrets = c.secrets;
        // Each case sets the failure and then lifts it only when the store should answer, so no
        // case inherits the previous case's shell setup.
        shell.fail("secret_get", "kho bị khoá");
        if (!c.storeFails) shell.on("secret_get", {});
        // A fresh instance per case keeps memory from an earlier case out of the answers, and
        // owning it lets the test destroy it below.
        auto owned = std::make_unique<SessionCredentials>(bridge, time);
        const auto reader = sessionTokenReader(*owned);
        std::vector<std::optional<QString>> answers;
        reader([&](std::optional<QString> token) { answers.push_back(token); });
        settle(shell);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.token);

        // A reconnection asks again: from memory, at once, without a store call.
        const int calls = int(shell.calls().size());
        reader([&](std::optional<QString> token) { answers.push_back(token); });
        // After a failed read nothing is in memory, so the second request starts a new read
        // instead of answering at once; the settle below drains it.
        if (!c.storeFails) {
            ASSERT_EQ(answers.size(), 2u);
            EXPECT_EQ(answers[1], c.token);
            EXPECT_EQ(int(shell.calls().size()), calls);
        }
        settle(shell);

        // Once the credentials are gone (the window session rebuilt), no token.
        owned.reset();
        answers.clear();
        reader([&](std::optional<QString> token) { answers.push_back(token); });
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], std::nullopt);
    }
}

} // namespace
} // namespace vl::api
