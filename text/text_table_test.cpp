/*
 * Exercises TextTable against a small in-memory fixture whose keys cover each plural layout: both
 * forms, only _other, only _one, a plain text beside _other, and plain texts with parameters. Each
 * test builds its own fixture, so missingKeys starts empty and the assertions on it see only that
 * test's lookups. JSON parsing and baseKey are checked separately with tables of inputs.
 */
#include "text/text_table.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace vl {
namespace {

// Built fresh on each call, so every test has its own missing-key record.
TextTable fixture() {
    return TextTable(
        {
            {"greeting", "Chào {{name}}!"},
            {"items_one", "{{count}} item"},
            {"items_other", "{{count}} items"},
            {"pupils_other", "{{count}} em"},
            {"lessons", "Bạn có {{count}} buổi học."},
            {"seats", "{{count}} seats (plain)"},
            {"seats_other", "{{count}} seats"},
            {"oneOnly_one", "just one"},
        },
        QStringLiteral("fixture"));
}

TEST(TextTable, LooksUpAndInterpolates) {
    const TextTable table = fixture();
    EXPECT_EQ(table.t("greeting", {{"name", "Lan"}}), QStringLiteral("Chào Lan!"));
    // Without parameters the placeholder stays as written, and the key still counts as found.
    EXPECT_EQ(table.t("greeting"), QStringLiteral("Chào {{name}}!"));
    EXPECT_TRUE(table.missingKeys().isEmpty());
}

TEST(TextTable, ChoosesThePluralFormByCount) {
    const TextTable table = fixture();
    // The rows cover integer, floating-point and string counts. A count that is not a number, as
    // in the second string row, takes the _other form and is shown as written.
    const struct {
        const char* key;
        QVariant count;
        const char* expected;
    } cases[] = {
        {"items", 0, "0 items"},
        {"items", 1, "1 item"},
        {"items", 2, "2 items"},
        {"items", 21, "21 items"},
        {"items", -1, "-1 items"},
        {"items", 1.0, "1 item"},
        {"items", 1.5, "1.5 items"},
        {"items", QStringLiteral("1"), "1 item"},
        {"items", QStringLiteral("nhiều"), "nhiều items"},
        // No `_one`: a plain text comes first, else `_other` serves for 1 as well.
        {"seats", 1, "1 seats (plain)"},
        {"seats", 2, "2 seats"},
        {"pupils", 0, "0 em"},
        {"pupils", 1, "1 em"},
        {"pupils", 21, "21 em"},
        // A text without plural forms takes the count as an ordinary parameter.
        {"lessons", 1, "Bạn có 1 buổi học."},
        {"lessons", 3, "Bạn có 3 buổi học."},
    };
    // Every row resolves to some text, so the missing set is still empty afterwards.
    for (const auto& c : cases) {
        EXPECT_EQ(table.t(c.key, {{"count", c.count}}), QString::fromUtf8(c.expected))
            << c.key << " count=" << c.count.toString().toStdString();
    }
    EXPECT_TRUE(table.missingKeys().isEmpty());
}

TEST(TextTable, WithoutACountPluralKeysAreNotGuessed) {
    const TextTable table = fixture();
    // items has only plural forms and no count is given, so the key itself comes back and is
    // recorded as missing.
    EXPECT_EQ(table.t("items"), QStringLiteral("items"));
    EXPECT_EQ(table.missingKeys(), QSet<QString>{"items"});
}

TEST(TextTable, OnlyASingularMeansMissingForOtherCounts) {
    const TextTable table = fixture();
    EXPECT_EQ(table.t("oneOnly", {{"count", 1}}), QStringLiteral("just one"));
    // With a count of 2, the lookup tries oneOnly_other and then oneOnly and finds neither; the
    // _one form is used only for a count of 1.
    EXPECT_EQ(table.t("oneOnly", {{"count", 2}}), QStringLiteral("oneOnly"));
    EXPECT_EQ(table.missingKeys(), QSet<QString>{"oneOnly"});
}

// Kept global because a QtMessageHandler is a plain function pointer and cannot capture state.
QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        capturedWarnings << message;
}

TEST(TextTable, MissingKeyReturnsTheKeyIsRecordedAndWarnedOnce) {
    const TextTable table = fixture();
    capturedWarnings.clear();
    // The previous handler is restored before any assertion, so a failing ASSERT_EQ cannot return
    // with the capture handler still installed.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const QString first = table.t("shareGone", {{"name", "An"}});
    const QString again = table.t("shareGone");
    const QString other = table.t("alsoGone", {{"count", 2}});
    qInstallMessageHandler(previous);

    EXPECT_EQ(first, QStringLiteral("shareGone"));
    EXPECT_EQ(again, QStringLiteral("shareGone"));
    EXPECT_EQ(other, QStringLiteral("alsoGone"));
    EXPECT_EQ(table.missingKeys(), (QSet<QString>{"shareGone", "alsoGone"}));
    // Three misses produce two warnings, because the repeated shareGone is recorded and warned
    // about only once.
    ASSERT_EQ(capturedWarnings.size(), 2) << capturedWarnings.join('\n').toStdString();
    EXPECT_TRUE(capturedWarnings[0].startsWith(QStringLiteral("[text] ")));
    EXPECT_TRUE(capturedWarnings[0].contains(QStringLiteral("fixture")));
    EXPECT_TRUE(capturedWarnings[0].contains(QStringLiteral("shareGone")));
    EXPECT_TRUE(capturedWarnings[1].contains(QStringLiteral("alsoGone")));
}

TEST(TextTable, KeysFoldPluralFormsAndHasKnowsEveryForm) {
    const TextTable table = fixture();
    EXPECT_EQ(table.keys(),
              (QSet<QString>{"greeting", "items", "pupils", "lessons", "seats", "oneOnly"}));
    // has accepts a base key or an exact plural form. greeting_one is false because has appends
    // suffixes to the key rather than stripping them.
    for (const char* key : {"greeting", "items", "pupils", "oneOnly", "items_one", "items_other"})
        EXPECT_TRUE(table.has(key)) << key;
    for (const char* key : {"item", "items_few", "greeting_one", ""})
        EXPECT_FALSE(table.has(key)) << key;
    EXPECT_TRUE(table.missingKeys().isEmpty());
}

TEST(TextTable, BaseKey) {
    const struct {
        const char* key;
        const char* base;
    } cases[] = {
        {"items_one", "items"}, {"items_other", "items"}, {"items", "items"},
        {"_one", "_one"},       {"a_one_other", "a_one"}, {"someone", "someone"},
        {"s18.count", "s18.count"},
    };
    // someone ends in "one" but not "_one", and a dotted key has no suffix, so both stay
    // unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(TextTable::baseKey(c.key), QString::fromUtf8(c.base)) << c.key;
}

TEST(TextTable, ReadsAFlatJsonObject) {
    QString error;
    const auto table = TextTable::fromJson(
        QByteArrayLiteral(R"({"tabIn": "Trong lớp", "studentsN_other": "{{count}} em"})"), "t", &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    EXPECT_EQ(table->t("tabIn"), QStringLiteral("Trong lớp"));
    // The plural-only studentsN entry resolves through its _other form when a count is given.
    EXPECT_EQ(table->t("studentsN", {{"count", 4}}), QStringLiteral("4 em"));
    EXPECT_EQ(table->name(), QStringLiteral("t"));
}

TEST(TextTable, RefusesAnythingButAFlatObjectOfStrings) {
    const struct {
        QByteArray json;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {R"({"a": "b",})", "not JSON"},
        {R"(["a"])", "not a JSON object"},
        {R"({"a": "b", "n": 3})", "\"n\""},
        {R"({"nested": {"a": "b"}})", "\"nested\""},
        {R"({"gone": null})", "\"gone\""},
    };
    // Reasons are matched by substring: parse errors by "not JSON", and bad values by the quoted
    // key.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(TextTable::fromJson(c.json, {}, &error).has_value()) << c.json.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.json.toStdString() << ": " << error.toStdString();
    }
}

} // namespace
} // namespace vl
