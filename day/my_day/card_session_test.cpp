/*
 * Tests that a stored card session reads back only as a map with two non-empty text fields. It
 * also stores, replaces and clears one through hooks backed by a local QHash.
 */
#include "day/my_day/card_session.h"

#include "common/testing/qt_printers.h"

#include <QHash>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace vl::day {
namespace {

TEST(CardSession, OnlyAnObjectWithTwoTextsReads) {
    const QVariantMap good{{"subjectId", "subj-1"}, {"sessionId", "ch-9"}};
    const struct {
        const char* label;
        QVariant stored;
        std::optional<CardSession> read;
    } cases[] = {
        {"a pair", good, CardSession{"subj-1", "ch-9"}},
        {"nothing", QVariant(), std::nullopt},
        {"text", QVariant(QStringLiteral("subj-1:ch-9")), std::nullopt},
        {"a number for the session", QVariantMap{{"subjectId", "subj-1"}, {"sessionId", 9}}, std::nullopt},
        {"one field", QVariantMap{{"subjectId", "subj-1"}}, std::nullopt},
        {"an empty field", QVariantMap{{"subjectId", "subj-1"}, {"sessionId", ""}}, std::nullopt},
    };
    // Each rejected shape reads as none, never as a partly filled session.
    for (const auto& c : cases) EXPECT_EQ(cardSessionFromValue(c.stored), c.read) << c.label;

    // An id is given only for the stored subject. Another subject, or nothing stored, gives none.
    EXPECT_EQ(cardSessionIdFor(good, "subj-1"), QStringLiteral("ch-9"));
    EXPECT_EQ(cardSessionIdFor(good, "subj-2"), std::nullopt);
    EXPECT_EQ(cardSessionIdFor(QVariant(), "subj-1"), std::nullopt);
}

TEST(CardSession, StoredOrClearedThroughTheWindowStorage) {
    QHash<QString, QVariant> storage;
    // The hooks capture the local hash by reference, so each check reads back exactly what
    // storeCardSession wrote or removed.
    const WindowStorageHooks hooks{[&](const QString& k) { return storage.value(k); },
                                   [&](const QString& k, const QVariant& v) { storage.insert(k, v); },
                                   [&](const QString& k) { storage.remove(k); }};

    storeCardSession(hooks, CardSession{"subj-1", "ch-9"});
    EXPECT_EQ(cardSessionIdFor(storage.value(kCardSessionKey), "subj-1"), QStringLiteral("ch-9"));
    // The card pressed last wins.
    storeCardSession(hooks, CardSession{"subj-1", "ch-10"});
    EXPECT_EQ(cardSessionIdFor(storage.value(kCardSessionKey), "subj-1"), QStringLiteral("ch-10"));
    // Storing none removes the key instead of writing an empty value.
    storeCardSession(hooks, std::nullopt);
    EXPECT_FALSE(storage.contains(kCardSessionKey));
    // Without storage nothing is kept, and nothing breaks.
    storeCardSession({}, CardSession{"subj-1", "ch-9"});
}

} // namespace
} // namespace vl::day
