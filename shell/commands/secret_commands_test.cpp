/*
 * Runs the secret commands against an in-memory store that counts its calls, so each test shows
 * both the result and whether the store was reached. The tests cover check order in secretSet,
 * missing entries, names off the list and store errors passed through.
 */
#include "shell/commands/secret_commands.h"

#include "common/testing/qt_printers.h"
#include "shell/commands/testing/memory_secret_store.h"

#include <gtest/gtest.h>

namespace {

using vl::shell::CommandResult;
using vl::shell::testing::MemorySecretStore;

// The expected texts are spelled out instead of calling the text functions, so a change to either
// wording fails here.
const QString kNameError = QStringLiteral("tên bí mật không hợp lệ");
const QString kValueError = QStringLiteral("giá trị không hợp lệ");

// Rows with both a bad value and a bad name expect the value error, which shows the value is
// checked first. Accepted rows also read the entry back from the store.
TEST(SecretCommands, SetChecksTheValueFirstThenTheName) {
    const QString ok512 = QString(256, QChar(0x0103));   // "ă" is 2 bytes: 512 bytes
    const QString over512 = QString(171, QChar(0x1EC7)); // "ệ" is 3 bytes: 513 bytes
    const struct {
        const char* what;
        QString name;
        QString value;
        QString error;  // null: accepted
    } rows[] = {
        {"empty value, bad name", QStringLiteral("other"), QString(), kValueError},
        {"empty value, good name", QStringLiteral("session-token"), QStringLiteral(""), kValueError},
        {"513 bytes, bad name", QStringLiteral("other"), over512, kValueError},
        {"513 bytes", QStringLiteral("device-key"), over512, kValueError},
        {"good value, bad name", QStringLiteral("other"), QStringLiteral("v"), kNameError},
        {"name with a different case", QStringLiteral("Session-Token"), QStringLiteral("v"), kNameError},
        {"512 bytes", QStringLiteral("device-key"), ok512, QString()},
        {"one byte", QStringLiteral("session-token"), QStringLiteral("x"), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh store per row keeps calls() counting only this row's command.
        MemorySecretStore store;
        const CommandResult result = vl::shell::secretSet(store, row.name, row.value);
        if (row.error.isNull()) {
            EXPECT_TRUE(result.ok()) << result.error.toStdString();
            EXPECT_EQ(store.entries().value(row.name), row.value);
        } else {
            EXPECT_EQ(result.error, row.error);
            EXPECT_EQ(store.calls(), 0);  // refused before the store is asked
        }
    }
}

TEST(SecretCommands, MissingEntryIsNullForGetAndSuccessForDelete) {
    MemorySecretStore store;
    // A get before anything was stored is a success whose value is null, not a failure.
    const CommandResult fresh = vl::shell::secretGet(store, QStringLiteral("session-token"));
    EXPECT_TRUE(fresh.ok());
    EXPECT_TRUE(fresh.value.isNull());

    // Deleting an entry that never existed still succeeds.
    EXPECT_TRUE(vl::shell::secretDelete(store, QStringLiteral("device-key")).ok());

    ASSERT_TRUE(vl::shell::secretSet(store, QStringLiteral("device-key"), QStringLiteral("k-1")).ok());
    EXPECT_EQ(vl::shell::secretGet(store, QStringLiteral("device-key")).value, QJsonValue(QStringLiteral("k-1")));
    EXPECT_TRUE(vl::shell::secretDelete(store, QStringLiteral("device-key")).ok());
    EXPECT_TRUE(vl::shell::secretGet(store, QStringLiteral("device-key")).value.isNull());
}

TEST(SecretCommands, NamesOffTheListAreRefusedForEveryCommand) {
    MemorySecretStore store;
    // The empty name, a trailing space and an underscore in place of the dash all miss the exact
    // list.
    for (const char* name : {"other", "", "session-token ", "device_key"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vl::shell::secretGet(store, QLatin1String(name)).error, kNameError);
        EXPECT_EQ(vl::shell::secretDelete(store, QLatin1String(name)).error, kNameError);
    }
    // Four names times two commands: eight refusals, none of which reached the store.
    EXPECT_EQ(store.calls(), 0);
}

TEST(SecretCommands, StoreErrorsComeBackAsTheStoreWroteThem) {
    MemorySecretStore store;
    // Every later store call fails with this text, and each command must return it unchanged.
    store.failWith(QStringLiteral("The name org.freedesktop.secrets was not provided"));
    for (const CommandResult& result :
         {vl::shell::secretGet(store, QStringLiteral("session-token")),
          vl::shell::secretSet(store, QStringLiteral("session-token"), QStringLiteral("t")),
          vl::shell::secretDelete(store, QStringLiteral("session-token"))})
        EXPECT_EQ(result.error, QStringLiteral("The name org.freedesktop.secrets was not provided"));
    // The rules still come first.
    EXPECT_EQ(vl::shell::secretSet(store, QStringLiteral("other"), QString()).error, kValueError);
}

} // namespace
