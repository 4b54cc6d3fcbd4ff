/*
 * Tests that the built-in demo seed loads into a SchoolStore and places its lessons relative to a
 * FakeClock's start-up time. Each test builds a fresh store and clock, calls
 * DemoSchool::loadBuiltIn and requires an empty error text before reading back the school,
 * accounts, lessons, channel sessions, plans, preparation boards and past-session facts. One test
 * checks that the start-up day's lessons sit at fixed minute offsets from the clock while the
 * following days keep a fixed timetable, whatever the start hour. The last tests read seedInfoJson
 * and feed load a series of broken seeds, each of which must produce a non-empty error.
 */
#include "devserver/domain/demo_school.h"

#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <set>
#include <gtest/gtest.h>

namespace vl::dev {
namespace {

using testing::FakeClock;


// Turns an ISO time with offset into server milliseconds; the parse result is dereferenced without
// a check, so only well-formed literals are passed.
qint64 atIso(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

TEST(DemoSchool, LoadsTheSchoolItsPeopleAndClasses) {
    FakeClock clock(atIso("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    // An empty error text is how load reports success, so any message here stops the test before
    // the store is read.
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());

    const School* school = store.school("demo");
    ASSERT_TRUE(school);
    EXPECT_EQ(school->name, QStringLiteral("Trường Tiểu học Velinora Demo"));
    EXPECT_EQ(school->logoMime, "image/svg+xml");
    // Only the prefix is fixed; the version value after "v=" is not pinned.
    EXPECT_TRUE(school->logoUrl().startsWith("/edu/school-logo/demo?v="));

    const auto classes = store.classes();
    ASSERT_GE(classes.size(), 3u);
    QSet<QString> students;
    for (const SchoolClass* c : classes) {
        // Each class's roster must hold between 20 and 35 students, and every id must resolve to a
        // student account with a gender set.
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
    // Four distinct account kinds across all accounts, not four accounts.
    EXPECT_EQ(kinds.size(), 4u);

    QSet<QString> languages;
    for (const Subject* s : store.subjects()) languages.insert(s->language);
    // Subject languages must be exactly these two, with no others.
    EXPECT_EQ(languages, (QSet<QString>{"VI", "EN"}));

    // Machines an account is already open on keep their creation time in their ids.
    const auto devices = store.devicesOf("gv-hai");
    ASSERT_EQ(devices.size(), 2u);
    for (const Device* d : devices) {
        // The id is parsed as a UUID; its version nibble sits in the high half of byte 6, and 7
        // marks a time-ordered UUID.
        const QUuid id = QUuid::fromString(d->id);
        const QByteArray bytes = id.toRfc4122();
        EXPECT_EQ(quint8(bytes[6]) >> 4, 7);
        qint64 ms = 0;
        // The first six bytes, read big-endian, hold the 48-bit millisecond timestamp, which must
        // equal the device's stored creation time.
        for (int i = 0; i < 6; ++i) ms = (ms << 8) | quint8(bytes[i]);
        EXPECT_EQ(ms, d->createdAtMs);
        // A machine registered from the seed was last seen strictly before the clock's now, never
        // at or after it.
        EXPECT_LT(d->lastSeenAtMs, clock.wallMs());
    }
}

TEST(DemoSchool, TheStartDayRunsAroundTheClockAndTheNextDaysKeepTheTimetable) {
    // Four start-ups at different hours and weekdays, so the offsets and the timetable are checked
    // across the day and across the week.
    for (const char* start : {"2026-09-28T07:30:00+07:00", "2026-09-28T10:07:42+07:00", "2026-10-01T15:45:10+07:00",
                              "2026-10-04T21:00:00+07:00"}) {
        FakeClock clock(atIso(start));
        SchoolStore store;
        ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
        const qint64 now = clock.wallMs();
        // Offsets are counted from the start of the current minute: at 10:07:42 this is 10:07:00,
        // so -160 means a lesson starting at 07:27 and 40 means one at 10:47.
        const qint64 minuteNow = now / kMsPerMinute * kMsPerMinute;

        // The day of the start-up: lessons that began 160 and 20 minutes ago, and 40 and 150 minutes ahead.
        std::set<qint64> starts;
        std::set<LessonClock> seen;
        for (const AccountLesson& lesson : store.lessonsOf("gv-huong", schoolDay(now))) {
            starts.insert((lesson.time.startsAtMs - minuteNow) / kMsPerMinute);
            seen.insert(lessonClockAt(lesson.time, now));
        }
        EXPECT_EQ(starts, (std::set<qint64>{-160, -20, 40, 150})) << start;
        // The four lessons yield only three distinct clock states, so two of them must share one.
        EXPECT_EQ(seen.size(), 3u) << start;

        // The days after: the school's own timetable, the same whatever the hour of the start-up.
        for (int day = 1; day < 8; ++day) {
            QStringList times;
            std::multiset<ClassRole> roles;
            for (const AccountLesson& lesson : store.lessonsOf("gv-huong", schoolDay(now + day * kMsPerDay))) {
                times << lesson.time.startTime;
                roles.insert(lesson.role);
            }
            // From the next day on, starts follow the fixed times in this order, unaffected by the
            // start-up hour.
            EXPECT_EQ(times, QStringList({"07:30", "09:00", "14:00", "15:30"})) << start << " +" << day;
            // Three of the four lessons are taught as main teacher and one as assistant.
            EXPECT_EQ(roles.count(ClassRole::MainTeacher), 3u);
            EXPECT_EQ(roles.count(ClassRole::Assistant), 1u);
        }

        // At the hour of the start-up a class is running every day, for a live room at any time.
        for (int day = 0; day < 8; ++day) {
            // Adding whole days keeps the same clock hour, so a lesson running at start-up must
            // recur as running at that hour on each of the eight days checked.
            const qint64 then = now + day * kMsPerDay;
            const auto lessons = store.lessonsOf("gv-minh", schoolDay(then));
            EXPECT_TRUE(std::any_of(lessons.begin(), lessons.end(), [&](const AccountLesson& lesson) {
                return lessonClockAt(lesson.time, then) == LessonClock::Ongoing;
            })) << start << " +" << day;
        }
    }
}

TEST(DemoSchool, ChannelSessionsAndPlansAreLoaded) {
    FakeClock clock(atIso("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
    const ChannelSession* club = store.channelSession("kenh-3a-ta-clb");
    ASSERT_TRUE(club);
    // The one-off session lands on the start-up day itself, and opensMinutesBefore is carried over
    // from the seed.
    EXPECT_EQ(club->slot.onlyOn, "2026-09-28");
    EXPECT_EQ(club->slot.opensMinutesBefore, 30);
    EXPECT_EQ(club->title, QStringLiteral("Câu lạc bộ kể chuyện tiếng Anh"));
    const ChannelSession* unheld = store.channelSession("kenh-3b-ta-phatam");
    ASSERT_TRUE(unheld);
    EXPECT_FALSE(unheld->held);
    // An unheld session leaves its optional title and channel name unset.
    EXPECT_FALSE(unheld->title);
    EXPECT_FALSE(unheld->channelName);
    EXPECT_EQ(store.channelSession("kenh-3a-ta-ontap")->slot.onlyOn, "2026-09-30");

    ASSERT_TRUE(store.sessionPlan("mon-4a-tv", "2026-09-28"));
    EXPECT_EQ(store.sessionPlan("mon-4a-tv", "2026-09-29")->items.size(), 2u);
    // Plans exist only on the days given; the day after the last planned one has none.
    EXPECT_FALSE(store.sessionPlan("mon-4a-tv", "2026-09-30"));
}

TEST(DemoSchool, LessonsHeldBeforeTheStartHaveTheirAttendanceAndStars) {
    FakeClock clock(at("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
    const SessionFacts& facts = store.sessionFacts();

    // 3B's Tiếng Việt of the start day (07:27 to 08:07): its teacher, 21 of 24 students, 7 stars.
    const QString threeB = QStringLiteral("cs-mon-3b-tv-20260928-0727");
    // 22 intervals are the teacher plus 21 of the 24 students, each with one interval here; an
    // absent student has none.
    EXPECT_EQ(facts.intervals(threeB).size(), 22u);
    EXPECT_TRUE(facts.joined(threeB, "gv-huong"));
    EXPECT_FALSE(facts.joined(threeB, "hs-3b-07"));
    EXPECT_EQ(facts.stars(threeB).size(), 7u);
    // Stars are counted per student, so one student can receive two of the seven.
    EXPECT_EQ(facts.starsOf(threeB, "hs-3b-01"), 2);
    for (const StarGiven& star : facts.stars(threeB)) {
        EXPECT_EQ(star.givenBy, "gv-huong");
        EXPECT_LT(star.givenAtMs, clock.wallMs());
    }
    const std::vector<AttendanceInterval> late = facts.intervalsOf(threeB, "hs-3b-11");
    ASSERT_EQ(late.size(), 1u);
    // The late student's single interval begins at 07:39, twelve minutes after the 07:27 start,
    // and runs to the lesson's end at 08:07.
    EXPECT_EQ(late[0].joinedAtMs, at("2026-09-28T07:39:00+07:00"));
    EXPECT_EQ(late[0].leftAtMs, at("2026-09-28T08:07:00+07:00"));
    // Its assistant came to 5A's Toán; 3A's Tiếng Việt of the start day is still running, so the
    // one held before it is the day before's.
    EXPECT_TRUE(facts.joined("cs-mon-5a-toan-20260928-0727", "tg-khoi"));
    // At 10:07 the lesson that began at 09:47 has not ended, so it has no facts yet; lessonsAgo
    // therefore reaches back to the previous day's 09:00 lesson.
    EXPECT_TRUE(facts.intervals("cs-mon-3a-tv-20260928-0947").empty());
    EXPECT_EQ(facts.starsOf("cs-mon-3a-tv-20260927-0900", "hs-3a-02"), 2);
    // Nothing is recorded for a lesson still to come.
    EXPECT_TRUE(facts.intervals("cs-mon-4a-tv-20260928-1047").empty());
}

TEST(DemoSchool, PreparationBoardsAreLoadedWithTheirMaterials) {
    FakeClock clock(at("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
    const PrepBoard* today = store.prepBoard("mon-4a-tv", "2026-09-28");
    ASSERT_TRUE(today);
    EXPECT_EQ(today->ownerId, "gv-huong");
    // The board records three live pages, and its materials split into two ready and one still
    // converting, with none failed.
    EXPECT_EQ(today->livePageCount, 3);
    const PrepMaterialCounts counts = today->materialCounts();
    EXPECT_EQ(counts.ready, 2);
    EXPECT_EQ(counts.converting, 1);
    EXPECT_EQ(counts.failed, 0);
    const PrepBoard* tomorrow = store.prepBoard("mon-3b-tv", "2026-09-29");
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(tomorrow->materialCounts().failed, 1);
    // The failed material is the last one and carries its error code.
    EXPECT_EQ(tomorrow->materials.back().errorCode, "PDF_PASSWORD");
    // Boards for different subjects and days get separate ids.
    EXPECT_NE(tomorrow->id, today->id);
    // A board may exist with no materials; a subject and day with no board entry yield null.
    EXPECT_TRUE(store.prepBoard("mon-3a-tv", "2026-09-29")->materials.empty());
    EXPECT_FALSE(store.prepBoard("mon-4a-tv", "2026-09-29"));
}

TEST(DemoSchool, SeedInfoListsTheAccountsToTry) {
    // With no argument this reads the built-in seed.
    const QJsonObject info = DemoSchool::seedInfoJson();
    EXPECT_EQ(info.value("school").toObject().value("code").toString(), "demo");
    QSet<QString> shows;
    QSet<QString> roles;
    for (const QJsonValue& v : info.value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        EXPECT_FALSE(a.value("username").toString().isEmpty());
        EXPECT_FALSE(a.value("password").toString().isEmpty());
        // Each listed account needs a username, a password and a note for the seed-info listing to
        // be usable.
        EXPECT_FALSE(a.value("note").toString().isEmpty());
        shows.insert(a.value("shows").toString());
        roles.insert(a.value("role").toString());
    }
    // The outcomes shown must be exactly these seven, so every login result has an account that
    // produces it.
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
    // A seed with one subject whose timetable is `timetable`, and more top-level keys after it.
    const auto withSubject = [&](const char* timetable, const char* more = "") {
        return QByteArray("{") + school + ", \"accounts\": [" + teacher +
               R"(], "classes": [{"id": "c", "name": "1A", "grade": 1}], "subjects": [{"id": "s", "name": "Toán", "class": "c", "language": "VI", "slug": "s", "teacher": "t", "timetable": )" +
               timetable + "}]" + more + "}";
    };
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
        {"bad clock time", withSubject(R"([{"weekdays": [1], "start": "25:00", "minutes": 35}])")},
        {"a day after the start that is the start day", withSubject(R"([{"weekdaysFromStart": [7], "start": "08:00", "minutes": 35}])")},
        {"opening after the start", withSubject(R"([{"every": "day", "start": "08:00", "minutes": 35, "opensMinutesBefore": -5}])")},
        {"channel session of an unknown subject",
         withSubject("[]", R"(, "channelSessions": [{"id": "k", "subject": "x", "daysFromStart": 0, "start": "08:00", "minutes": 30}])")},
        {"plan item of an unknown kind",
         withSubject("[]", R"(, "plans": [{"subject": "s", "daysFromStart": 0, "items": [{"kind": "GAME", "title": "x"}]}])")},
        {"preparation board of an unknown subject",
         withSubject("[]", R"(, "prepBoards": [{"subject": "x", "daysFromStart": 0, "pages": 1}])")},
        {"preparation board twice",
         withSubject("[]", R"(, "prepBoards": [{"subject": "s", "daysFromStart": 1}, {"subject": "s", "daysFromStart": 1}])")},
        {"material of an unknown status",
         withSubject("[]", R"(, "prepBoards": [{"subject": "s", "daysFromStart": 0, "materials": [{"fileName": "a.pdf", "kind": "PDF", "status": "LOST", "pageCount": 1, "bytes": 10}]}])")},
        {"failed material without its error",
         withSubject("[]", R"(, "prepBoards": [{"subject": "s", "daysFromStart": 0, "materials": [{"fileName": "a.pdf", "kind": "PDF", "status": "FAILED", "pageCount": 0, "bytes": 10}]}])")},
        {"no lesson held yet", withSubject("[]", R"(, "pastSessions": [{"subject": "s", "lessonsAgo": 1}])")},
        {"student of another class",
         withSubject(R"([{"every": "day", "start": "08:00", "minutes": 35}])", R"(, "pastSessions": [{"subject": "s", "absent": ["x"]}])")},
        {"star for someone outside the class",
         withSubject(R"([{"every": "day", "start": "08:00", "minutes": 35}])", R"(, "pastSessions": [{"subject": "s", "stars": [{"student": "t", "reason": "NICE", "minute": 1}]}])")},
    };
    // The asset reader always returns empty bytes, which is what makes the seed naming a logo fail
    // as a missing asset.
    FakeClock clock;
    for (const Row& row : rows) {
        SchoolStore store;
        // Every row must be rejected with some message; the text itself is not checked.
        EXPECT_FALSE(DemoSchool::load(store, row.seed, [](const QString&) { return QByteArray(); }, clock,
                                      SystemRandom::instance())
                         .isEmpty())
            << row.label;
    }
}

} // namespace
} // namespace vl::dev
