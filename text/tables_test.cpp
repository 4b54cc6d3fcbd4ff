/*
 * Checks the embedded tables as shipped. Each must load with entries and carry its own name, the
 * two room tables must agree on base keys and placeholders, every text must be a well-formed
 * template, and plurals must resolve. The tables are process-wide statics, so every test here
 * reads the same objects.
 */
#include "text/tables.h"

#include "text/interpolate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vl {
namespace {

// Sorted so that a failure message lists the differing keys in a stable order, whatever the QSet
// iteration order.
std::string sortedList(QSet<QString> keys) {
    QStringList list(keys.begin(), keys.end());
    std::sort(list.begin(), list.end());
    return list.join(QStringLiteral(", ")).toStdString();
}

struct NamedTable {
    const char* name;
    const TextTable* table;
};

// Holds pointers to the shared statics; the first call here may be the one that loads them.
std::vector<NamedTable> allTables() {
    return {{"app_vi", &appTable()},
            {"room_vi", &roomTable(Language::VI)},
            {"room_en", &roomTable(Language::EN)}};
}

TEST(Tables, LanguageFollowsTheSubject) {
    const struct {
        QString subject;
        Language language;
    } cases[] = {
        {QStringLiteral("EN"), Language::EN}, {QStringLiteral("VI"), Language::VI},
        {QString(), Language::VI},           {QStringLiteral("en"), Language::VI},
        {QStringLiteral("FR"), Language::VI},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageFromSubject(c.subject), c.language) << c.subject.toStdString();
    EXPECT_EQ(languageTag(Language::VI), QStringLiteral("vi"));
    EXPECT_EQ(languageTag(Language::EN), QStringLiteral("en"));
}

TEST(Tables, AreEmbeddedAndShared) {
    for (const auto& [name, table] : allTables()) {
        EXPECT_FALSE(table->entries().isEmpty()) << name;
        EXPECT_EQ(table->name(), QString::fromUtf8(name));
    }
    // Comparing addresses shows that each call returns the same object rather than loading the
    // table again.
    EXPECT_EQ(&appTable(), &appTable());
    EXPECT_EQ(&roomTable(Language::EN), &roomTable(Language::EN));
    EXPECT_NE(&roomTable(Language::VI), &roomTable(Language::EN));
    EXPECT_EQ(appTable().t("bootLoading"), QStringLiteral("Đang mở lớp học…"));
}

// Plural forms may differ between the languages (Vietnamese has no singular), the base keys may not.
TEST(Tables, RoomTablesHaveTheSameKeys) {
    const QSet<QString> vi = roomTable(Language::VI).keys();
    const QSet<QString> en = roomTable(Language::EN).keys();
    // The check runs in both directions, because a single subtract would miss keys present only in
    // the other table. Each failure lists the keys found on one side only.
    EXPECT_TRUE(QSet<QString>(vi).subtract(en).isEmpty())
        << "only in room_vi: " << sortedList(QSet<QString>(vi).subtract(en));
    EXPECT_TRUE(QSet<QString>(en).subtract(vi).isEmpty())
        << "only in room_en: " << sortedList(QSet<QString>(en).subtract(vi));
}

TEST(Tables, EveryTextIsAWellFormedTemplate) {
    for (const auto& [name, table] : allTables()) {
        for (auto it = table->entries().constBegin(); it != table->entries().constEnd(); ++it) {
            QString problem;
            EXPECT_TRUE(isWellFormedTemplate(it.value(), &problem))
                << name << " " << it.key().toStdString() << ": " << problem.toStdString();
        }
    }
}

// Each Vietnamese text is compared with the English text the same lookup would reach: the same
// form when English has it, else any form of the key.
TEST(Tables, EnglishTextsCarryEveryVietnamesePlaceholder) {
    const TextTable& vi = roomTable(Language::VI);
    const TextTable& en = roomTable(Language::EN);
    for (auto it = vi.entries().constBegin(); it != vi.entries().constEnd(); ++it) {
        QSet<QString> available;
        // For an absent form, entries().value gives an empty string, which has no names. The union
        // below therefore only gathers names from forms that English actually has.
        if (en.entries().contains(it.key())) {
            const QStringList names = placeholderNames(en.entries().value(it.key()));
            available = QSet<QString>(names.begin(), names.end());
        } else {
            const QString base = TextTable::baseKey(it.key());
            for (const QString& form : {base, base + "_one", base + "_other"}) {
                const QStringList names = placeholderNames(en.entries().value(form));
                available.unite(QSet<QString>(names.begin(), names.end()));
            }
        }
        // Only the Vietnamese placeholders are required in English; an English text may carry
        // more.
        for (const QString& name : placeholderNames(it.value())) {
            EXPECT_TRUE(available.contains(name))
                << it.key().toStdString() << ": {{" << name.toStdString() << "}} not in room_en";
        }
    }
}

TEST(Tables, RoomPluralsResolveInBothLanguages) {
    const struct {
        Language language;
        int count;
        const char* expected;
    } cases[] = {
        {Language::VI, 1, "Chưa áp cho 1 em"},
        {Language::VI, 2, "Chưa áp cho 2 em"},
        {Language::EN, 1, "Not applied to 1 student"},
        {Language::EN, 21, "Not applied to 21 students"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roomTable(c.language).t("ctlPartial", {{"count", c.count}}), QString::fromUtf8(c.expected))
            << languageTag(c.language).toStdString() << " " << c.count;
    }
    // Passes two parameters at once: count selects the form, and names is substituted alongside
    // it.
    EXPECT_EQ(roomTable(Language::EN).t("focusOldApp", {{"count", 1}, {"names", "An"}}),
              QStringLiteral("1 device can't lock: An — an older app or a web browser can't be "
                             "locked. This student is still in class."));
    // missingKeys holds every miss since the table was made. Because the tables are shared, this
    // also covers room lookups made earlier in the same process.
    EXPECT_TRUE(roomTable(Language::VI).missingKeys().isEmpty());
    EXPECT_TRUE(roomTable(Language::EN).missingKeys().isEmpty());
}

} // namespace
} // namespace vl
