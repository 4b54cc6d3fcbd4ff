/*
 * Tests SchoolMemory on a real INI file in a temporary directory, checking values through a
 * separate QSettings so the stored keys and text are visible. It covers the school code, the
 * recent-schools JSON, and the signed-out note's ten-minute life. It also checks deletion of
 * malformed notes, other small values, and a path that cannot be used.
 */
#include "app/bridge/school_memory.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

// The helpers open their own QSettings on the same file to read what SchoolMemory wrote and to
// plant raw text for it. dir is declared before memory, so the directory exists when memory is
// built from path().
class SchoolMemoryTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("settings.ini"); }
    QString stored(const char* key) const {
        return QSettings(path(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    }
    bool has(const char* key) const { return QSettings(path(), QSettings::IniFormat).contains(QLatin1String(key)); }
    void store(const char* key, const QString& value) {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(QLatin1String(key), value);
    }

    QTemporaryDir dir;
    vl::testing::FakeClock clock;
    SchoolMemory memory{path(), clock};
};

TEST_F(SchoolMemoryTest, SchoolCodeIsRememberedUnderItsKey) {
    EXPECT_EQ(memory.rememberedSchoolCode(), "");
    memory.rememberSchoolCode("thpt-chu-van-an");
    EXPECT_EQ(memory.rememberedSchoolCode(), "thpt-chu-van-an");
    EXPECT_EQ(stored("velinora.edu.schoolCode"), "thpt-chu-van-an");
    EXPECT_EQ(SchoolMemory(path(), clock).rememberedSchoolCode(), "thpt-chu-van-an") << "survives a restart";
}

// The five additions give a; then b,a; then c,b,a. Re-adding a moves it first as "A mới", giving
// a,c,b, and d then pushes out b, giving d,a,c.
TEST_F(SchoolMemoryTest, RecentSchoolsAreStoredAsJsonMostRecentFirst) {
    memory.rememberRecentSchool("a", "Trường A, Hà Nội", "/edu/school-logo/a?v=1");
    memory.rememberRecentSchool("b", "B", "");
    memory.rememberRecentSchool("c", "C", {});
    memory.rememberRecentSchool("a", "A mới", {});
    memory.rememberRecentSchool("d", "D", {});

    const QList<RecentSchool> expected{{"d", "D", {}}, {"a", "A mới", {}}, {"c", "C", {}}};
    EXPECT_EQ(memory.recentSchools(), expected);
    EXPECT_EQ(parseRecentSchools(stored("velinora.edu.recentSchools")), expected);
}

TEST_F(SchoolMemoryTest, RecentSchoolNeedsCodeAndName) {
    memory.rememberRecentSchool("", "A", {});
    memory.rememberRecentSchool("a", "", {});
    EXPECT_TRUE(memory.recentSchools().isEmpty());
    // Rejected additions never write, so the key is absent from the file.
    EXPECT_FALSE(has("velinora.edu.recentSchools"));
}

TEST_F(SchoolMemoryTest, UnreadableRecentSchoolsGiveAnEmptyList) {
    store("velinora.edu.recentSchools", "not json");
    EXPECT_TRUE(memory.recentSchools().isEmpty());
    // Adding over unreadable text treats it as an empty list and replaces it.
    memory.rememberRecentSchool("a", "A", {});
    EXPECT_EQ(memory.recentSchools(), (QList<RecentSchool>{{"a", "A", {}}}));
}

// The note is stored as "reason|start ms". A note 599000 ms old is kept, while one exactly 600000
// ms old is discarded and removed. Each case stores a fresh note at the clock's current time, so
// the first case's advance does not age the second case's note.
TEST_F(SchoolMemoryTest, SignedOutNoteLivesTenMinutes) {
    struct Case {
        const char* name;
        qint64 age;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {"9:59", 599'000, "LOCKED"},
        {"10:00", 600'000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 start = clock.wallMs();
        memory.rememberSignedOut("LOCKED");
        EXPECT_EQ(stored("velinora.edu.signedOut"), "LOCKED|" + QString::number(start));
        clock.advance(c.age);
        EXPECT_EQ(memory.rememberedSignedOut(), c.reason);
        EXPECT_EQ(has("velinora.edu.signedOut"), c.reason.has_value());
    }
}

TEST_F(SchoolMemoryTest, MalformedNoteIsDeleted) {
    // Each text lacks a reason, a time, or a numeric time. Reading it must return nothing and
    // delete the key.
    for (const char* text : {"LOCKED", "LOCKED|", "|123", "LOCKED|soon"}) {
        SCOPED_TRACE(text);
        store("velinora.edu.signedOut", text);
        EXPECT_EQ(memory.rememberedSignedOut(), std::nullopt);
        EXPECT_FALSE(has("velinora.edu.signedOut"));
    }
}

TEST_F(SchoolMemoryTest, NullReasonDeletesTheNote) {
    memory.rememberSignedOut("SESSION_REPLACED");
    memory.rememberSignedOut(QString());
    EXPECT_FALSE(has("velinora.edu.signedOut"));
    EXPECT_EQ(memory.rememberedSignedOut(), std::nullopt);
}

TEST_F(SchoolMemoryTest, OtherValuesAreKeptInTheSameFile) {
    EXPECT_EQ(memory.value("velinora.upcomingOpen"), std::nullopt);
    memory.setValue("velinora.upcomingOpen", "1");
    EXPECT_EQ(memory.value("velinora.upcomingOpen"), QString("1"));
    EXPECT_EQ(stored("velinora.upcomingOpen"), "1");
    EXPECT_EQ(SchoolMemory(path(), clock).value("velinora.upcomingOpen"), QString("1")) << "survives a restart";
}

// The settings path names a directory, so nothing can be read or written. Every write is dropped
// and every read is empty, and the final removal must also simply return.
TEST(SchoolMemoryUnavailable, ReadsGiveEmptyValuesAndWritesAreSkipped) {
    QTemporaryDir dir;
    vl::testing::FakeClock clock;
    SchoolMemory memory(dir.path(), clock);  // a folder where the file should be: nothing can be read or written

    memory.rememberSchoolCode("a");
    memory.rememberRecentSchool("a", "A", {});
    memory.rememberSignedOut("LOCKED");
    memory.setValue("k", "v");
    EXPECT_EQ(memory.value("k"), std::nullopt);
    EXPECT_EQ(memory.rememberedSchoolCode(), "");
    EXPECT_TRUE(memory.recentSchools().isEmpty());
    EXPECT_EQ(memory.rememberedSignedOut(), std::nullopt);
    memory.rememberSignedOut(QString());
}

} // namespace
} // namespace vl::bridge
