/*
 * Tests the device key store with a fake shell and random source. It checks encoding to
 * 43-character base64url, and that a stored key is read once and then kept in memory. A missing
 * key must be created and stored, and callers asking before that ends must share one read and one
 * creation. Errors must reach every waiting caller without being cached, so the next get tries
 * again.
 */
#include "app/bridge/device_key.h"

#include "app/bridge/testing/capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

using testing::Capture;
using testing::FakeInvoker;
using testing::settle;

TEST(DeviceKey, EncodesAsBase64UrlWithoutPadding) {
    struct Case {
        QByteArray bytes;
        QString key;
    };
    // 32 bytes are ten 3-byte groups (40 characters) plus a 2-byte tail (3 characters). For 0xff
    // every six bits are 63, '/' in standard base64 and '_' here; the tail ends with bits 111100,
    // value 60, '8'. The fbefbe pattern makes every six bits 62, '+' standard and '-' here.
    const Case cases[] = {
        {QByteArray(32, '\xff'), QString(42, '_') + "8"},                           // '/' → '_'
        {QByteArray::fromHex(QByteArray("fbefbe").repeated(10) + "fbef"), QString(42, '-') + "8"},  // '+' → '-'
        {QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"},
    };
    for (const Case& c : cases) {
        const QString key = deviceKeyFromBytes(c.bytes);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(key.size(), 43);
        EXPECT_FALSE(key.contains('='));
    }
}

// The second get comes after the key is cached, yet it must not reply during the call. Only one
// secret_get may reach the shell.
TEST(DeviceKey, StoredKeyIsUsedAndKeptInMemory) {
    FakeInvoker shell;
    shell.secrets.insert("device-key", "stored-key");
    vl::testing::FakeRandom random;
    DeviceKeyStore store(random);
    Capture<QString> first, second;
    store.get({&shell, "main"}, first.reply());
    settle(shell);
    store.get({&shell, "main"}, second.reply());
    EXPECT_TRUE(second.results.empty()) << "even a remembered key is answered later";
    settle(shell);

    EXPECT_EQ(first.only().value, "stored-key");
    EXPECT_EQ(second.only().value, "stored-key");
    EXPECT_EQ(shell.commands(), QStringList({"secret_get"}));
    EXPECT_EQ(shell.calls()[0].args, QJsonObject({{"name", "device-key"}}));
}

// With no stored secret, the 32 pushed bytes become the key, and secret_set must store exactly
// that value.
TEST(DeviceKey, MissingKeyIsCreatedFromTheRandomSourceAndStored) {
    FakeInvoker shell;
    vl::testing::FakeRandom random;
    random.push(QByteArray(32, '\xff'));
    DeviceKeyStore store(random);
    Capture<QString> got;
    store.get({&shell, "main"}, got.reply());
    settle(shell);

    const QString expected = QString(42, '_') + "8";
    ASSERT_TRUE(got.only().ok());
    EXPECT_EQ(got.only().value, expected);
    EXPECT_EQ(shell.commands(), QStringList({"secret_get", "secret_set"}));
    EXPECT_EQ(shell.calls()[1].args, QJsonObject({{"name", "device-key"}, {"value", expected}}));
    EXPECT_EQ(store.cached(), expected);
}

// Both gets come before any answer, so the second joins the queue. One secret_get and one
// secret_set serve both callers, and the stored secret equals the key both received.
TEST(DeviceKey, ConcurrentFirstCallersShareOneCreation) {
    FakeInvoker shell;
    vl::testing::FakeRandom random;
    DeviceKeyStore store(random);
    Capture<QString> a, b;
    // The first secret_get stays unanswered until the second caller has asked too.
    store.get({&shell, "main"}, a.reply());
    store.get({&shell, "main"}, b.reply());
    EXPECT_EQ(shell.pending(), 1);
    settle(shell);

    EXPECT_EQ(shell.count("secret_get"), 1);
    EXPECT_EQ(shell.count("secret_set"), 1);
    ASSERT_TRUE(a.only().ok());
    ASSERT_TRUE(b.only().ok());
    EXPECT_EQ(a.only().value, b.only().value);
    EXPECT_EQ(shell.secrets.value("device-key"), a.only().value);
}

TEST(DeviceKey, CallerArrivingDuringCreationGetsTheSameKey) {
    FakeInvoker shell;
    vl::testing::FakeRandom random;
    DeviceKeyStore store(random);
    Capture<QString> a, b;
    store.get({&shell, "main"}, a.reply());
    // deliverNext answers only secret_get, leaving secret_set pending. b asks in that gap and must
    // not start a second creation.
    ASSERT_TRUE(shell.deliverNext());  // secret_get answered null; secret_set is now pending
    ASSERT_EQ(shell.pending(), 1);
    store.get({&shell, "main"}, b.reply());
    settle(shell);

    EXPECT_EQ(shell.count("secret_set"), 1);
    EXPECT_EQ(a.only().value, b.only().value);
}

// For each failing command, both waiting callers get the same error and the cache stays empty. The
// failing handler is then replaced and secret_get made to answer "k". A fresh get must return "k",
// showing the error was not remembered.
TEST(DeviceKey, ErrorsReachEveryWaitingCallerAndAreNotRemembered) {
    struct Case {
        const char* failing;
        const char* error;
    };
    const Case cases[] = {{"secret_get", "kho khoá bị khoá"}, {"secret_set", "không ghi được"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        FakeInvoker shell;
        vl::testing::FakeRandom random;
        DeviceKeyStore store(random);
        shell.fail(c.failing, c.error);
        Capture<QString> a, b;
        store.get({&shell, "main"}, a.reply());
        store.get({&shell, "main"}, b.reply());
        settle(shell);
        EXPECT_EQ(a.only().error, c.error);
        EXPECT_EQ(b.only().error, c.error);
        EXPECT_TRUE(store.cached().isEmpty());

        // The next call tries again.
        shell.on(c.failing, {});
        shell.on("secret_get", [](const QJsonObject&) { return shell::CommandResult::success("k"); });
        Capture<QString> retry;
        store.get({&shell, "main"}, retry.reply());
        settle(shell);
        EXPECT_EQ(retry.only().value, "k");
    }
}

} // namespace
} // namespace vl::bridge
