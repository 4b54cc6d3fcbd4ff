#include "devserver/domain/demo_school.h"

#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>
#include <set>
#include <gtest/gtest.h>

namespace vl::dev {
namespace {

using testing::FakeClock;

constexpr qint64 kMinute = 60'000;
constexpr qint64 kDay = 24 * 60 * kMinute;

qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

TEST(DemoSchool, LoadsTheSchoolItsPeopleAndClasses) {
    FakeClock clock(at("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());

    const School* school = store.school("demo");
    ASSERT_TRUE(school);
    EXPECT_EQ(school->name, QStringLiteral("Trường Tiểu học Velinora Demo"));
    EXPECT_EQ(school->logoMime, "image/svg+xml");
    EXPECT_TRUE(school->logoUrl().startsWith("/edu/school-logo/demo?v="));

    const auto classes = store.classes();
    ASSERT_GE(classes.size(), 3u);
    QSet<QString> students;
    for (const SchoolClass* c : classes) {
        EXPECT_GE(c->studentIds.size(), 20) << c->name.toStdString();
        EXPECT_LE(c->studentIds.size(), 35) << c->name.toStdString();
        for (const QString& id : c->studentIds) {
            const Account* student = store.account(id);
            ASSERT_TRUE(student) << id.toStdString();
            EXPECT_EQ(student->kind, AccountKind::Student);
            EXPECT_TRUE(student->gender);
            students.insert(student->fullName);
        }
    }
    EXPECT_TRUE(students.contains(QStringLiteral("Đặng Thị Ngọc Huyền")));

    std::set<AccountKind> kinds;
    for (const Account* a : store.accounts()) kinds.insert(a->kind);
    EXPECT_EQ(kinds.size(), 4u);

    QSet<QString> languages;
    for (const Subject* s : store.subjects()) languages.insert(s->language);
    EXPECT_EQ(languages, (QSet<QString>{"VI", "EN"}));

    // Machines an account is already open on keep their creation time in their ids.
    const auto devices = store.devicesOf("gv-hai");
    ASSERT_EQ(devices.size(), 2u);
    for (const Device* d : devices) {
        const QUuid id = QUuid::fromString(d->id);
        const QByteArray bytes = id.toRfc4122();
        EXPECT_EQ(quint8(bytes[6]) >> 4, 7);
        qint64 ms = 0;
        for (int i = 0; i < 6; ++i) ms = (ms << 8) | quint8(bytes[i]);
        EXPECT_EQ(ms, d->createdAtMs);
        EXPECT_LT(d->lastSeenAtMs, clock.wallMs());
    }
}

TEST(DemoSchool, EveryDayHasRunningComingAndFinishedLessonsAroundTheClock) {
    for (const char* start : {"2026-09-28T07:30:00+07:00", "2026-09-28T10:07:42+07:00", "2026-10-01T15:45:10+07:00",
                              "2026-10-04T21:00:00+07:00"}) {
        FakeClock clock(at(start));
        SchoolStore store;
        ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
        for (int day = 0; day < 8; ++day) {
            const qint64 now = clock.wallMs() + day * kDay;
            const auto lessons = store.lessonsOf("gv-huong", schoolDay(now));
            std::set<LessonClock> seen;
            std::set<ClassRole> roles;
            for (const AccountLesson& lesson : lessons) {
                seen.insert(lessonClockAt(lesson.time, now));
                roles.insert(lesson.role);
            }
            EXPECT_EQ(seen.size(), 3u) << start << " +" << day;
            EXPECT_TRUE(roles.count(ClassRole::MainTeacher));
            EXPECT_TRUE(roles.count(ClassRole::Assistant));
        }
        // The running lesson began 20 minutes ago (to the minute) and the next one is 40 minutes away.
        const auto today = store.lessonsOf("gv-huong", schoolDay(clock.wallMs()));
        const qint64 minuteNow = clock.wallMs() / kMinute * kMinute;
        QList<qint64> starts;
        for (const AccountLesson& lesson : today) starts.append(lesson.time.startsAtMs - minuteNow);
        EXPECT_TRUE(starts.contains(-20 * kMinute)) << start;
        EXPECT_TRUE(starts.contains(40 * kMinute)) << start;
    }
}

TEST(DemoSchool, SeedInfoListsTheAccountsToTry) {
    const QJsonObject info = DemoSchool::seedInfoJson();
    EXPECT_EQ(info.value("school").toObject().value("code").toString(), "demo");
    QSet<QString> shows;
    QSet<QString> roles;
    for (const QJsonValue& v : info.value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        EXPECT_FALSE(a.value("username").toString().isEmpty());
        EXPECT_FALSE(a.value("password").toString().isEmpty());
        EXPECT_FALSE(a.value("note").toString().isEmpty());
        shows.insert(a.value("shows").toString());
        roles.insert(a.value("role").toString());
    }
    EXPECT_EQ(shows, (QSet<QString>{"OK", "PASSWORD_CHANGE_REQUIRED", "DEVICE_LIMIT_REACHED", "STUDENT_USE_APP",
                                    "NOT_CONSOLE_ACCOUNT", "INVALID_CREDENTIALS", "RATE_LIMITED"}));
    EXPECT_TRUE(roles.contains("MAIN_TEACHER"));
    EXPECT_TRUE(roles.contains("ASSISTANT"));
    EXPECT_TRUE(roles.contains("STUDENT"));
    EXPECT_TRUE(roles.contains("PARENT"));
    EXPECT_TRUE(roles.contains("STAFF"));
}

TEST(DemoSchool, BrokenSeedsAreReported) {
    const char* school = R"("school": {"code": "demo", "name": "Demo"})";
    const char* teacher =
        R"({"id": "t", "username": "t", "password": "p", "fullName": "Lê An", "kind": "TEACHER"})";
    const struct Row {
        const char* label;
        QByteArray seed;
    } rows[] = {
        {"not JSON", "{"},
        {"no school", R"({"accounts": []})"},
        {"bad code", R"({"school": {"code": "-x", "name": "X"}})"},
        {"missing logo", R"({"school": {"code": "demo", "name": "Demo", "logo": "none.png"}})"},
        {"bad kind", QByteArray("{") + school + R"(, "accounts": [{"id": "a", "username": "a", "password": "p", "fullName": "A", "kind": "BOSS"}]})"},
        {"user name twice", QByteArray("{") + school + ", \"accounts\": [" + teacher + "," + teacher + "]}"},
        {"subject of unknown class", QByteArray("{") + school + ", \"accounts\": [" + teacher +
             R"(], "subjects": [{"id": "s", "name": "Toán", "class": "x", "language": "VI", "slug": "s", "teacher": "t"}]})"},
        {"bad clock time", QByteArray("{") + school + ", \"accounts\": [" + teacher +
             R"(], "classes": [{"id": "c", "name": "1A", "grade": 1}], "subjects": [{"id": "s", "name": "Toán", "class": "c", "language": "VI", "slug": "s", "teacher": "t", "timetable": [{"weekdays": [1], "start": "25:00", "minutes": 35}]}]})"},
    };
    FakeClock clock;
    for (const Row& row : rows) {
        SchoolStore store;
        EXPECT_FALSE(DemoSchool::load(store, row.seed, [](const QString&) { return QByteArray(); }, clock,
                                      SystemRandom::instance())
                         .isEmpty())
            << row.label;
    }
}

} // namespace
} // namespace vl::dev
