/*
 * Tests getToken and setToken against a FakeInvoker. Each test makes the call, runs settle to
 * deliver the queued reply, and then checks the recorded command, its arguments and the single
 * captured Result.
 */
#include "app/bridge/session_token.h"

#include "app/bridge/testing/capture.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

using testing::Capture;
using testing::FakeInvoker;
using testing::settle;

TEST(SessionToken, GetReadsTheSessionTokenEntry) {
    FakeInvoker shell;
    // Preloads the fake credential store, so the default secret_get answer returns this value.
    shell.secrets.insert("session-token", "tok-1");
    Capture<std::optional<QString>> got;
    getToken({&shell, "main"}, got.reply());
    EXPECT_TRUE(got.results.empty()) << "the reply comes later, not inside the call";
    settle(shell);

    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].window, "main");
    EXPECT_EQ(shell.calls()[0].command, "secret_get");
    EXPECT_EQ(shell.calls()[0].args, QJsonObject({{"name", "session-token"}}));
    ASSERT_TRUE(got.only().ok());
    EXPECT_EQ(got.only().value, std::optional<QString>("tok-1"));
}

TEST(SessionToken, MissingEntryIsNoToken) {
    FakeInvoker shell;
    Capture<std::optional<QString>> got;
    // With nothing in secrets, the fake answers secret_get with a null value, which secretText
    // maps to no value.
    getToken({&shell, "main"}, got.reply());
    settle(shell);
    ASSERT_TRUE(got.only().ok());
    EXPECT_FALSE(got.only().value.has_value());
}

TEST(SessionToken, StoreErrorFailsTheCallInsteadOfGivingNoToken) {
    FakeInvoker shell;
    // Replaces the default secret_get behaviour, so every call fails with this text.
    shell.fail("secret_get", "Keychain bị khoá");
    Capture<std::optional<QString>> got;
    getToken({&shell, "main"}, got.reply());
    settle(shell);
    EXPECT_FALSE(got.only().ok());
    EXPECT_EQ(got.only().error, "Keychain bị khoá");
}

TEST(SessionToken, SetStoresTokensAndDeletesOnEmptyOrNull) {
    struct Case {
        const char* name;
        QString token;
        const char* command;
        QJsonObject args;
    };
    // Each case gets a fresh FakeInvoker, so calls()[0] is that case's only call. The empty and
    // null rows must both send secret_delete without a value field.
    const Case cases[] = {
        {"token", "abc.def", "secret_set", {{"name", "session-token"}, {"value", "abc.def"}}},
        {"empty", QStringLiteral(""), "secret_delete", {{"name", "session-token"}}},
        {"null", QString(), "secret_delete", {{"name", "session-token"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInvoker shell;
        Capture<Empty> done;
        setToken({&shell, "main"}, c.token, done.reply());
        settle(shell);
        ASSERT_EQ(shell.calls().size(), 1u);
        EXPECT_EQ(shell.calls()[0].command, c.command);
        EXPECT_EQ(shell.calls()[0].args, c.args);
        EXPECT_TRUE(done.only().ok());
    }
}

TEST(SessionToken, SetPassesTheStoreErrorOn) {
    FakeInvoker shell;
    shell.fail("secret_set", "giá trị không hợp lệ");
    Capture<Empty> done;
    // A 600-character token is still non-empty, so secret_set is sent and the handler's failure
    // text comes back unchanged.
    setToken({&shell, "main"}, QString(600, 'a'), done.reply());
    settle(shell);
    EXPECT_EQ(done.only().error, "giá trị không hợp lệ");
}

TEST(SessionToken, SetWithoutReplyIsAllowed) {
    FakeInvoker shell;
    // The reply argument is left out, so the default empty Reply must not be called. The fake's
    // built-in secret_set still writes to secrets.
    setToken({&shell, "main"}, "t");
    settle(shell);
    EXPECT_EQ(shell.secrets.value("session-token"), "t");
}

} // namespace
} // namespace vl::bridge
