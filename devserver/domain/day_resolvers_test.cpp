/*
 * Runs the day queries end to end through the DayApiTest fixture's GraphQL engine, signing in as
 * fixture accounts and moving the fixture clock with setNow. `run` returns the whole response
 * body, `field` returns one field of `data`, and `refusal` returns the error's category and code.
 * The cases cover refusals without sign-in, myDay lists and entry states as time passes, seven
 * days answered through aliases in one request, roomEntry choices, session records built after the
 * room closes, preparation boards and session plans. Times are in school time (+07:00), and the
 * start-up instant is 10:07 on the first day.
 */
#include "devserver/domain/day_api_fixture.h"

#include "common/testing/qt_printers.h"
#include "devserver/domain/day_schedule.h"

#include <QHash>

namespace vl::dev {
namespace {

using apitest::at;
using apitest::DayApiTest;
using apitest::instant;
using apitest::lessonOf;

// Collects one field from each lesson of a MyDay object, in order, optionally from a nested object
// such as `entry`. A JSON null becomes the text "null" so positions stay aligned; a missing field
// yields "" because an undefined value converts to an empty string.
QStringList listOf(const QJsonObject& day, const char* field, const char* inner = nullptr) {
    QStringList out;
    for (const QJsonValue& lesson : day.value("lessons").toArray()) {
        QJsonValue v = lesson.toObject().value(QLatin1String(field));
        if (inner) v = v.toObject().value(QLatin1String(inner));
        out << (v.isNull() ? QStringLiteral("null") : v.toString());
    }
    return out;
}

QJsonObject upcomingVariables(const QString& firstDay) {
    QJsonObject variables;
    // Builds the variables d1 to d7 for days 0 to 6 after `firstDay`; these are the variables the
    // ClassroomUpcomingDays operation takes, one per alias.
    for (int i = 1; i <= 7; ++i) variables.insert(QStringLiteral("d%1").arg(i), addDays(firstDay, i - 1));
    return variables;
}

TEST_F(DayApiTest, EveryRegistrationMatchesTheSchema) {
    // Every resolver added to the registry must match a field declared in the schema.
    EXPECT_TRUE(engine.registry().unknownRegistrations(engine.schema()).isEmpty());
}

TEST_F(DayApiTest, RequestsWithoutASessionAreRefused) {
    const QString session = QStringLiteral("cs-mon-3a-tv-20260928-0947");
    const struct Row {
        const char* operation;
        QJsonObject variables;
    } rows[] = {
        {"ClassroomMyDay", {}},
        {"ClassroomUpcomingDays", upcomingVariables("2026-09-29")},
        {"ClassroomRoomEntry", {{"subjectId", "mon-3a-tv"}}},
        {"ClassroomSessionCardSummary", {{"sessionId", session}}},
        {"ClassroomMyCardSummary", {{"sessionId", session}}},
        {"ClassroomSessionPlan", {{"subjectId", "mon-3a-tv"}, {"date", "2026-09-28"}}},
        {"ClassroomSession", {{"id", session}}},
        {"ClassroomSetRoomLock", {{"sessionId", session}, {"locked", true}}},
        {"ClassroomSetMicPolicy", {{"sessionId", session}, {"policy", "LOCKED"}}},
    };
    // Each operation must be refused before its resolver runs, including the two mutations.
    for (const Row& row : rows) {
        const QJsonObject body = run(row.operation, row.variables);
        EXPECT_EQ(refusal(body).first, "UNAUTHENTICATED") << row.operation;
    }
    // The refused lock request must not have changed the room's state.
    EXPECT_FALSE(store.classSessions().state(session).roomLocked);

    // With no device key, the request fails with DEVICE_KEY_MISSING rather than UNAUTHENTICATED,
    // so the device key is checked before the session.
    credentials.deviceKey.clear();
    EXPECT_EQ(refusal(run("ClassroomMyDay")), std::make_pair(QStringLiteral("BAD_REQUEST"), QStringLiteral("DEVICE_KEY_MISSING")));
}

TEST_F(DayApiTest, MyDayOnTheDayTheServerStarted) {
    signInHuong();
    // No `date` argument, so the day is the school day of the fixture's start-up instant.
    const QJsonObject day = field("ClassroomMyDay", "myDay");
    EXPECT_EQ(day.value("date").toString(), "2026-09-28");
    EXPECT_TRUE(day.value("enrolled").toBool());
    // Around the start-up at 10:07: one over, one running, two to come.
    EXPECT_EQ(listOf(day, "subjectId"), QStringList({"mon-3b-tv", "mon-3a-tv", "mon-4a-tv", "mon-5a-ta"}));
    EXPECT_EQ(listOf(day, "startTime"), QStringList({"07:27", "09:47", "10:47", "12:37"}));
    EXPECT_EQ(listOf(day, "endTime"), QStringList({"08:07", "10:27", "11:27", "13:17"}));
    EXPECT_EQ(listOf(day, "status"), QStringList({"DONE", "ONGOING", "UPCOMING", "UPCOMING"}));
    EXPECT_EQ(listOf(day, "role"), QStringList({"MAIN_TEACHER", "MAIN_TEACHER", "MAIN_TEACHER", "ASSISTANT"}));
    EXPECT_EQ(listOf(day, "entry", "state"), QStringList({"ENDED", "OPEN", "NOT_YET", "NOT_YET"}));
    EXPECT_EQ(listOf(day, "entry", "sessionId"),
              QStringList({"cs-mon-3b-tv-20260928-0727", "cs-mon-3a-tv-20260928-0947", "null", "null"}));
    // The third lesson starts at 10:47; a school lesson opens 15 minutes earlier, at 10:32.
    EXPECT_EQ(*parseServerTime(listOf(day, "entry", "opensAt")[2]), at("2026-09-28T10:32:00+07:00"));  // 15 minutes before 10:47

    // In the lesson where this account assists, `teacher` is the class's main teacher as a
    // RoomPerson. A school lesson carries no title or channel session, and it has no preparation
    // board for that day.
    const QJsonObject assisted = lessonOf(day, "mon-5a-ta");
    EXPECT_EQ(assisted.value("teacher").toObject().value("fullName").toString(), QStringLiteral("Trần Văn Minh"));
    EXPECT_EQ(assisted.value("teacher").toObject().value("__typename").toString(), "RoomPerson");
    EXPECT_EQ(assisted.value("className").toString(), "5A");
    EXPECT_EQ(assisted.value("linkSlug").toString(), "5a-tieng-anh");
    EXPECT_EQ(assisted.value("source").toString(), "SCHOOL");
    EXPECT_TRUE(assisted.value("title").isNull());
    EXPECT_TRUE(assisted.value("channelSessionId").isNull());
    EXPECT_TRUE(assisted.value("prepBoard").isNull());
    EXPECT_EQ(instant(assisted.value("startsAt")), at("2026-09-28T12:37:00+07:00"));

    // `next` is the first lesson after the whole day, which here is 07:30 on the following day.
    const QJsonObject next = day.value("next").toObject();
    EXPECT_EQ(next.value("date").toString(), "2026-09-29");
    EXPECT_EQ(next.value("startTime").toString(), "07:30");
    EXPECT_EQ(next.value("subjectId").toString(), "mon-3b-tv");
}

TEST_F(DayApiTest, EntryOfALessonMovesWithTheClock) {
    signInHuong();
    // 4A: 10:47 to 11:27, opens at 10:32, closes by itself at 11:37.
    const struct Row {
        const char* now;
        const char* entry;
        const char* status;
        bool hasSession;
    } rows[] = {
        {"2026-09-28T10:31:59+07:00", "NOT_YET", "UPCOMING", false},
        {"2026-09-28T10:32:00+07:00", "OPEN", "UPCOMING", true},
        {"2026-09-28T11:00:00+07:00", "OPEN", "ONGOING", true},
        {"2026-09-28T11:30:00+07:00", "OPEN", "ONGOING", true},  // still open after the end
        {"2026-09-28T11:37:00+07:00", "ENDED", "DONE", true},
        {"2026-09-28T21:00:00+07:00", "ENDED", "DONE", true},
    };
    for (const Row& row : rows) {
        setNow(row.now);
        const QJsonObject lesson = lessonOf(field("ClassroomMyDay", "myDay"), "mon-4a-tv");
        EXPECT_EQ(lesson.value("entry").toObject().value("state").toString(), row.entry) << row.now;
        EXPECT_EQ(lesson.value("status").toString(), row.status) << row.now;
        EXPECT_EQ(lesson.value("entry").toObject().value("sessionId").isString(), row.hasSession) << row.now;
    }
}

TEST_F(DayApiTest, TheNextDaysFollowTheSchoolTimetable) {
    signInHuong();
    // Moving the clock to the following day moves the default date with it, and that day has its
    // own timetable of four lessons. At 09:10 the 07:30 lesson is over and the 09:00 one is
    // running; by evening all four are ENDED and DONE.
    const struct Row {
        const char* now;
        QStringList entries;
        QStringList statuses;
    } rows[] = {
        {"2026-09-29T07:00:00+07:00", {"NOT_YET", "NOT_YET", "NOT_YET", "NOT_YET"}, {"UPCOMING", "UPCOMING", "UPCOMING", "UPCOMING"}},
        {"2026-09-29T09:10:00+07:00", {"ENDED", "OPEN", "NOT_YET", "NOT_YET"}, {"DONE", "ONGOING", "UPCOMING", "UPCOMING"}},
        {"2026-09-29T20:00:00+07:00", {"ENDED", "ENDED", "ENDED", "ENDED"}, {"DONE", "DONE", "DONE", "DONE"}},
    };
    for (const Row& row : rows) {
        setNow(row.now);
        const QJsonObject day = field("ClassroomMyDay", "myDay");
        EXPECT_EQ(day.value("date").toString(), "2026-09-29");
        EXPECT_EQ(listOf(day, "startTime"), QStringList({"07:30", "09:00", "14:00", "15:30"})) << row.now;
        EXPECT_EQ(listOf(day, "entry", "state"), row.entries) << row.now;
        EXPECT_EQ(listOf(day, "status"), row.statuses) << row.now;
    }
}

TEST_F(DayApiTest, UpcomingDaysAnswerSevenDaysInOneRequest) {
    signInHuong();
    // All seven days come back in one request, each under its own alias.
    const QJsonObject body = run("ClassroomUpcomingDays", upcomingVariables("2026-09-29"));
    ASSERT_FALSE(body.contains("errors")) << QJsonDocument(body).toJson().toStdString();
    const QJsonObject data = body.value("data").toObject();
    // Exactly the seven aliases, with no other keys in `data`.
    ASSERT_EQ(data.size(), 7);
    for (int i = 1; i <= 7; ++i) {
        const QJsonObject day = data.value(QStringLiteral("d%1").arg(i)).toObject();
        const QString date = addDays("2026-09-29", i - 1);
        EXPECT_EQ(day.value("__typename").toString(), "MyDay");
        EXPECT_EQ(day.value("date").toString(), date);
        EXPECT_EQ(listOf(day, "startTime"), QStringList({"07:30", "09:00", "14:00", "15:30"})) << date.toStdString();
        EXPECT_EQ(listOf(day, "entry", "state"), QStringList(4, "NOT_YET")) << date.toStdString();
        // Each day's `next` is the first lesson of the following day, since the same timetable
        // repeats.
        EXPECT_EQ(day.value("next").toObject().value("date").toString(), addDays(date, 1));
    }
    // A date that is not in YYYY-MM-DD form is refused as BAD_REQUEST.
    EXPECT_EQ(refusal(run("ClassroomMyDay", {{"date", "28/9/2026"}})).first, "BAD_REQUEST");
}

TEST_F(DayApiTest, AccountsForEachBodyOfMyDay) {
    // `enrolled`, the count of today's lessons and `next` vary independently. An account can be
    // enrolled with no lessons today and either a lesson tomorrow or nothing coming. An account in
    // no class, teacher or parent, is not enrolled. A null `next` reads as "" because it converts
    // to an empty object.
    const struct Row {
        const char* username;
        const char* password;
        const char* kind;
        bool enrolled;
        int lessons;
        const char* nextDate;  // "" = none
    } rows[] = {
        {"huong.nguyen", "Bangxanh2025", "TEACHER", true, 4, "2026-09-29"},
        {"tam.vu", "Cucgom-1357", "TEACHER", false, 0, ""},      // not placed in any class
        {"nga.trinh", "Butmuc-2468", "TEACHER", true, 0, "2026-09-29"},  // nothing today, a lesson tomorrow
        {"phuc.ho", "Giayhong-9753", "TEACHER", true, 0, ""},    // a class, but nothing coming
        {"ph.an", "Mebe-Con-2025", "PARENT", false, 0, ""},     // a parent linked to no student
    };
    for (const Row& row : rows) {
        signInAs(row.username, row.password);
        EXPECT_EQ(field("ClassroomMe", "me").value("kind").toString(), row.kind) << row.username;
        const QJsonObject day = field("ClassroomMyDay", "myDay");
        EXPECT_EQ(day.value("enrolled").toBool(), row.enrolled) << row.username;
        EXPECT_EQ(day.value("lessons").toArray().size(), row.lessons) << row.username;
        EXPECT_EQ(day.value("next").toObject().value("date").toString(), row.nextDate) << row.username;
    }
    // The teacher with nothing today still gets tomorrow's lesson as `next`, with its subject and
    // 10:00 start.
    signInAs("nga.trinh", "Butmuc-2468");
    const QJsonObject next = field("ClassroomMyDay", "myDay").value("next").toObject();
    EXPECT_EQ(next.value("subjectName").toString(), QStringLiteral("Mĩ thuật"));
    EXPECT_EQ(next.value("startTime").toString(), "10:00");
}

TEST_F(DayApiTest, ChannelSessionsCarryTheirOwnFields) {
    signInMinh();
    QJsonObject day = field("ClassroomMyDay", "myDay");
    // Channel sessions are listed among the school lessons in order of start time, and `source`
    // tells them apart.
    EXPECT_EQ(listOf(day, "startTime"), QStringList({"08:37", "09:47", "11:07", "11:47", "12:37", "14:00"}));
    EXPECT_EQ(listOf(day, "source"), QStringList({"CHANNEL", "SCHOOL", "CHANNEL", "SCHOOL", "SCHOOL", "SCHOOL"}));

    // Nobody opened it: over, without a class session, and without a title or a channel name.
    const QJsonObject unheld = day.value("lessons").toArray().at(0).toObject();
    EXPECT_EQ(unheld.value("channelSessionId").toString(), "kenh-3b-ta-phatam");
    EXPECT_TRUE(unheld.value("title").isNull());
    EXPECT_TRUE(unheld.value("channelName").isNull());
    EXPECT_EQ(unheld.value("entry").toObject().value("state").toString(), "ENDED");
    EXPECT_TRUE(unheld.value("entry").toObject().value("sessionId").isNull());
    EXPECT_EQ(unheld.value("status").toString(), "DONE");

    // Its own opening time: 30 minutes before 11:07.
    QJsonObject club = day.value("lessons").toArray().at(2).toObject();
    EXPECT_EQ(club.value("title").toString(), QStringLiteral("Câu lạc bộ kể chuyện tiếng Anh"));
    EXPECT_EQ(club.value("channelName").toString(), QStringLiteral("Trung tâm Ngoại ngữ Sao Mai"));
    EXPECT_EQ(instant(club.value("entry").toObject().value("opensAt")), at("2026-09-28T10:37:00+07:00"));
    EXPECT_EQ(club.value("entry").toObject().value("state").toString(), "NOT_YET");
    // Exactly at the opening time the entry is OPEN, and its session id is the channel session's
    // own id.
    setNow("2026-09-28T10:37:00+07:00");
    club = field("ClassroomMyDay", "myDay").value("lessons").toArray().at(2).toObject();
    EXPECT_EQ(club.value("entry").toObject().value("state").toString(), "OPEN");
    EXPECT_EQ(club.value("entry").toObject().value("sessionId").toString(), "kenh-3a-ta-clb");

    // A blank title two days later.
    day = field("ClassroomMyDay", "myDay", {{"date", "2026-09-30"}});
    const QJsonArray later = day.value("lessons").toArray();
    const auto blank = std::find_if(later.begin(), later.end(), [](const QJsonValue& l) {
        return l.toObject().value("channelSessionId").toString() == "kenh-3a-ta-ontap";
    });
    ASSERT_NE(blank, later.end());
    EXPECT_EQ(blank->toObject().value("title").toString(), "");
    EXPECT_EQ(blank->toObject().value("startTime").toString(), "19:00");
}

TEST_F(DayApiTest, RoomEntryOfAnOpenAndANotYetLesson) {
    signInHuong();
    // At start-up 3A is running, so its entry is OPEN with a live ClassSession. The link is built
    // from the subject's slug, and `next` is the subject's following lesson after this one, at
    // 09:00 the next day.
    const QJsonObject open = field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-3a-tv"}});
    EXPECT_EQ(open.value("state").toString(), "OPEN");
    EXPECT_EQ(open.value("role").toString(), "MAIN_TEACHER");
    EXPECT_EQ(open.value("language").toString(), "VI");
    EXPECT_EQ(open.value("className").toString(), "3A");
    EXPECT_EQ(open.value("teacher").toObject().value("id").toString(), "gv-huong");
    EXPECT_EQ(open.value("assistant").toObject().value("givenName").toString(), QStringLiteral("Anh"));
    EXPECT_EQ(instant(open.value("startsAt")), at("2026-09-28T09:47:00+07:00"));
    EXPECT_EQ(open.value("grade").toInt(), 3);
    EXPECT_EQ(open.value("boardUiLevel").toString(), "G3_5");
    EXPECT_EQ(open.value("link").toString(), "https://demo.velinora.vn/edu/l/3a-tieng-viet");
    const QJsonObject session = open.value("session").toObject();
    EXPECT_EQ(session.value("id").toString(), "cs-mon-3a-tv-20260928-0947");
    EXPECT_EQ(session.value("__typename").toString(), "ClassSession");
    EXPECT_EQ(session.value("status").toString(), "OPEN");
    EXPECT_EQ(instant(open.value("next").toObject().value("startsAt")), at("2026-09-29T09:00:00+07:00"));  // 09:00 tomorrow

    // 4A has not opened yet, so there is no session, and `opensAt` is 15 minutes before its 10:47
    // start.
    const QJsonObject notYet = field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-4a-tv"}});
    EXPECT_EQ(notYet.value("state").toString(), "NOT_YET");
    EXPECT_EQ(instant(notYet.value("opensAt")), at("2026-09-28T10:32:00+07:00"));
    EXPECT_TRUE(notYet.value("session").isNull());
    EXPECT_EQ(notYet.value("next").toObject().value("date").toString(), "2026-09-29");

    // Slugs are matched case-insensitively.
    EXPECT_EQ(field("ClassroomRoomEntry", "roomEntry", {{"slug", "3A-Tieng-Viet"}}).value("subjectId").toString(), "mon-3a-tv");
    // A subject of the school in which the viewer has no role gives ROOM_FORBIDDEN; an unknown
    // subject gives NOT_FOUND.
    EXPECT_EQ(refusal(run("ClassroomRoomEntry", {{"subjectId", "mon-3b-dd"}})),
              std::make_pair(QStringLiteral("FORBIDDEN"), QStringLiteral("ROOM_FORBIDDEN")));
    EXPECT_EQ(refusal(run("ClassroomRoomEntry", {{"subjectId", "khong-co"}})).first, "NOT_FOUND");

    // A subject with no lesson today answers NO_LESSON_TODAY with a null start, but `next` is
    // still searched from today.
    signInAs("nga.trinh", "Butmuc-2468");
    const QJsonObject none = field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-4a-mt"}});
    EXPECT_EQ(none.value("state").toString(), "NO_LESSON_TODAY");
    EXPECT_TRUE(none.value("startsAt").isNull());
    EXPECT_EQ(none.value("next").toObject().value("date").toString(), "2026-09-29");

    // An explicit session id picks a channel session of the subject, which carries that session's
    // language. The same id asked under another subject is NOT_FOUND.
    signInMinh();
    const QJsonObject channel =
        field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-3a-ta"}, {"sessionId", "kenh-3a-ta-clb"}});
    EXPECT_EQ(channel.value("state").toString(), "NOT_YET");
    EXPECT_EQ(instant(channel.value("opensAt")), at("2026-09-28T10:37:00+07:00"));
    EXPECT_EQ(channel.value("language").toString(), "EN");
    EXPECT_EQ(refusal(run("ClassroomRoomEntry", {{"subjectId", "mon-3b-ta"}, {"sessionId", "kenh-3a-ta-clb"}})).first,
              "NOT_FOUND");
}

TEST_F(DayApiTest, SessionRecordIsBuiltSomeMinutesAfterTheEnd) {
    signInHuong();
    const QJsonObject variables{{"sessionId", "cs-mon-3a-tv-20260928-0947"}};
    // What the live room records while the class runs (09:47 to 10:27).
    SessionFacts& facts = store.sessionFacts();
    facts.recordJoin("cs-mon-3a-tv-20260928-0947", "gv-huong", at("2026-09-28T09:40:00+07:00"));
    facts.recordJoin("cs-mon-3a-tv-20260928-0947", "hs-3a-01", at("2026-09-28T09:46:00+07:00"));
    facts.recordJoin("cs-mon-3a-tv-20260928-0947", "hs-3a-02", at("2026-09-28T10:00:00+07:00"));
    facts.giveStar("cs-mon-3a-tv-20260928-0947", "hs-3a-02", StarReason::SpokeWell, "gv-huong", at("2026-09-28T10:05:00+07:00"));
    // 3A ends at 10:27 and its room closes at 10:37.
    EXPECT_EQ(refusal(run("ClassroomSessionCardSummary", variables)),
              std::make_pair(QStringLiteral("BAD_REQUEST"), QStringLiteral("RECORD_NOT_READY")));
    // The room closes ten minutes after the end, at 10:37, and the record stays BUILDING for two
    // minutes after that, becoming COMPLETED at 10:39; 10:38:59 is the last BUILDING second.
    const struct Row {
        const char* now;
        const char* status;
    } rows[] = {
        {"2026-09-28T10:37:00+07:00", "BUILDING"},
        {"2026-09-28T10:38:59+07:00", "BUILDING"},
        {"2026-09-28T10:39:00+07:00", "COMPLETED"},
    };
    for (const Row& row : rows) {
        setNow(row.now);
        const QJsonObject record = field("ClassroomSessionCardSummary", "sessionRecord", variables);
        EXPECT_EQ(record.value("header").toObject().value("sessionId").toString(), "cs-mon-3a-tv-20260928-0947");
        EXPECT_EQ(record.value("header").toObject().value("status").toString(), row.status) << row.now;
        const QJsonObject mine = field("ClassroomMyCardSummary", "mySessionRecord", variables);
        EXPECT_EQ(mine.value("header").toObject().value("status").toString(), row.status) << row.now;
        EXPECT_TRUE(mine.value("participated").toBool());
        // The signed-in viewer is the teacher, so participation is true and stars stay null even
        // once the record is completed.
        EXPECT_TRUE(mine.value("starsTotal").isNull());  // a teacher earns no stars
        if (QLatin1String(row.status) == QLatin1String("BUILDING")) {
            // The summary is withheld while building, so counts are never partial.
            EXPECT_TRUE(record.value("summary").isNull()) << row.now;
            continue;
        }
        const QJsonObject summary = record.value("summary").toObject();
        EXPECT_EQ(summary.value("rosterTotal").toInt(), 28);
        EXPECT_EQ(summary.value("totalStudents").toInt(), 28);
        // Two students joined; the teacher's own join is not counted as present.
        EXPECT_EQ(summary.value("present").toInt(), 2);  // recorded above, while it ran
        EXPECT_EQ(summary.value("starsTotal").toInt(), 1);
        // The same numbers at every read.
        EXPECT_EQ(field("ClassroomSessionCardSummary", "sessionRecord", variables).value("summary").toObject(), summary);
    }
    // An unknown session and a session of a lesson that has not taken place both give NOT_FOUND.
    EXPECT_EQ(refusal(run("ClassroomSessionCardSummary", {{"sessionId", "cs-khong-co-20260928-0947"}})).first, "NOT_FOUND");
    EXPECT_EQ(refusal(run("ClassroomSessionCardSummary", {{"sessionId", "cs-mon-4a-tv-20260929-1400"}})).first, "NOT_FOUND");
    signInMinh();
    // A teacher without a role in 3A is refused with ROOM_FORBIDDEN.
    EXPECT_EQ(refusal(run("ClassroomSessionCardSummary", variables)).second, "ROOM_FORBIDDEN");
}

TEST_F(DayApiTest, SessionRecordsCountWhatWasRecorded) {
    // 3B's Tiếng Việt this morning: 3 absent, 2 in the first five minutes, 2 later, the others
    // before the start; one left at minute 28; 7 stars.
    signInHuong();
    // 24 on the roster minus 3 absent gives 21 present, the sum of 17 early, 2 on time and 2 late.
    const QJsonObject threeB = field("ClassroomSessionCardSummary", "sessionRecord", {{"sessionId", "cs-mon-3b-tv-20260928-0727"}});
    EXPECT_EQ(threeB.value("header").toObject().value("status").toString(), "COMPLETED");
    EXPECT_EQ(threeB.value("summary").toObject(), (QJsonObject{{"totalStudents", 24},
                                                                {"present", 21},
                                                                {"starsTotal", 7},
                                                                {"rosterTotal", 24}}));
    // The fuller operation asks the same resolver for more summary fields, which break the present
    // count down by arrival.
    const QJsonObject full = field("ClassroomSessionRecord", "sessionRecord", {{"sessionId", "cs-mon-3b-tv-20260928-0727"}})
                                 .value("summary").toObject();
    EXPECT_EQ(full.value("early").toInt(), 17);
    EXPECT_EQ(full.value("onTime").toInt(), 2);
    EXPECT_EQ(full.value("late").toInt(), 2);
    EXPECT_EQ(full.value("leftEarly").toInt(), 1);
    EXPECT_EQ(full.value("absent").toInt(), 3);
    // Its rows tell the same, person by person.
    const QJsonObject record = field("ClassroomSessionRecord", "sessionRecord", {{"sessionId", "cs-mon-3b-tv-20260928-0727"}});
    EXPECT_EQ(record.value("view").toString(), "TEACHING");
    QHash<QString, QJsonObject> byStudent;
    for (const QJsonValue& row : record.value("attendance").toArray())
        byStudent.insert(row.toObject().value("studentId").toString(), row.toObject());
    ASSERT_EQ(byStudent.size(), 24);
    // Arriving at 07:39 for a 07:27 start is 12 minutes late; that student then spent 28 minutes
    // in class.
    EXPECT_EQ(byStudent["hs-3b-11"].value("arrival").toString(), "LATE");
    EXPECT_EQ(byStudent["hs-3b-11"].value("lateMinutes").toInt(), 12);
    EXPECT_EQ(instant(byStudent["hs-3b-11"].value("firstArrivalAt")), at("2026-09-28T07:39:00+07:00"));
    EXPECT_EQ(byStudent["hs-3b-11"].value("secondsInClass").toInt(), 28 * 60);
    EXPECT_EQ(byStudent["hs-3b-20"].value("leftEarlyMinutes").toInt(), 12);
    EXPECT_EQ(byStudent["hs-3b-07"].value("arrival").toString(), "ABSENT");
    EXPECT_FALSE(byStudent["hs-3b-07"].value("present").toBool());
    EXPECT_EQ(byStudent["hs-3b-01"].value("stars").toInt(), 2);
    EXPECT_EQ(byStudent["hs-3b-05"].value("arrival").toString(), "ON_TIME");
    // Staff rows are kept apart from attendance; the teacher arrived EARLY, since the session
    // started at 07:22, five minutes before the lesson.
    const QJsonArray staff = record.value("staff").toArray();
    ASSERT_EQ(staff.size(), 1);  // 3B's Tiếng Việt has no assistant
    EXPECT_EQ(staff[0].toObject().value("role").toString(), "TEACHER");
    EXPECT_EQ(staff[0].toObject().value("arrival").toString(), "EARLY");
    EXPECT_EQ(staff[0].toObject().value("intervals").toArray().first().toObject().value("leftReason").toString(), "ENDED");
    EXPECT_EQ(instant(record.value("header").toObject().value("startedAt")), at("2026-09-28T07:22:00+07:00"));

    // Yesterday's 3A Tiếng Việt, seen by three of its students.
    const QJsonObject yesterday{{"sessionId", "cs-mon-3a-tv-20260927-0900"}};
    // A teacher sees the whole class: 27 present in yesterday's session.
    EXPECT_EQ(field("ClassroomSessionCardSummary", "sessionRecord", yesterday).value("summary").toObject().value("present").toInt(), 27);
    const struct Row {
        const char* username;
        const char* password;
        bool participated;
        int stars;
    } rows[] = {
        {"hs3a02", "bautroi1561", true, 2},
        {"hs3a14", "thuyen9589", true, 1},
        {"hs3a19", "ongmat976", false, 0},  // absent
    };
    // Each student sees only their own participation and stars. An absent student gets false and 0
    // stars, while the staff list and the summary stay hidden and the attendance list holds just
    // their own row.
    for (const Row& row : rows) {
        signInAs(row.username, row.password, ClientKind::App);
        const QJsonObject mine = field("ClassroomMyCardSummary", "mySessionRecord", yesterday);
        EXPECT_EQ(mine.value("participated").toBool(), row.participated) << row.username;
        EXPECT_EQ(mine.value("starsTotal").toInt(), row.stars) << row.username;
        // A student's record is their own: no class summary, no one else's row.
        EXPECT_TRUE(field("ClassroomSessionCardSummary", "sessionRecord", yesterday).value("summary").isNull()) << row.username;
        const QJsonObject own = field("ClassroomSessionRecord", "sessionRecord", yesterday);
        EXPECT_EQ(own.value("view").toString(), "STUDENT_SELF");
        EXPECT_TRUE(own.value("staff").toArray().isEmpty());
        ASSERT_EQ(own.value("attendance").toArray().size(), 1) << row.username;
        EXPECT_EQ(own.value("attendance").toArray().first().toObject().value("present").toBool(), row.participated);
    }
}

TEST_F(DayApiTest, LessonsCarryTheirPreparationBoardForStaff) {
    signInHuong();
    const QJsonObject day = field("ClassroomMyDay", "myDay");
    // A lesson's board appears only when one was prepared for that lesson's date, together with
    // its page count and the material counts by conversion state.
    const QJsonObject board = lessonOf(day, "mon-4a-tv").value("prepBoard").toObject();
    EXPECT_EQ(board, (QJsonObject{{"id", "prep-mon-4a-tv-20260928"},
                                  {"__typename", "Board"},
                                  {"livePageCount", 3},
                                  {"prepMaterials", QJsonObject{{"ready", 2}, {"converting", 1}, {"failed", 0}}}}));
    EXPECT_TRUE(lessonOf(day, "mon-3b-tv").value("prepBoard").isNull());  // prepared for tomorrow only
    EXPECT_TRUE(lessonOf(day, "mon-3a-tv").value("prepBoard").isNull());

    const QJsonObject tomorrow = field("ClassroomMyDay", "myDay", {{"date", "2026-09-29"}});
    EXPECT_EQ(lessonOf(tomorrow, "mon-3b-tv").value("prepBoard").toObject().value("prepMaterials").toObject(),
              (QJsonObject{{"ready", 1}, {"converting", 0}, {"failed", 1}}));
    // A board with no materials still reports all three counts as zero.
    EXPECT_EQ(lessonOf(tomorrow, "mon-3a-tv").value("prepBoard").toObject().value("prepMaterials").toObject(),
              (QJsonObject{{"ready", 0}, {"converting", 0}, {"failed", 0}}));

    // The assistant shares the board; a student of the class never sees it.
    signInMaiAnh();
    EXPECT_EQ(lessonOf(field("ClassroomMyDay", "myDay"), "mon-4a-tv").value("prepBoard").toObject().value("id").toString(),
              "prep-mon-4a-tv-20260928");
    signInHuyen();
    const QJsonObject student = field("ClassroomMyDay", "myDay");
    ASSERT_FALSE(lessonOf(student, "mon-3a-toan").isEmpty());
    EXPECT_TRUE(lessonOf(student, "mon-3a-toan").value("prepBoard").isNull());
}

TEST_F(DayApiTest, SessionPlansOfTheDay) {
    signInHuong();
    // A saved plan carries its title and items in order; a timer item gives its duration in
    // seconds.
    const QJsonObject plan = field("ClassroomSessionPlan", "sessionPlan", {{"subjectId", "mon-4a-tv"}, {"date", "2026-09-28"}});
    EXPECT_EQ(plan.value("lessonTitle").toString(), QStringLiteral("Bài 12: Chợ Tết"));
    const QJsonArray items = plan.value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value("kind").toString(), "TIMER");
    EXPECT_EQ(items[0].toObject().value("durationS").toInt(), 300);
    EXPECT_EQ(items[1].toObject().value("quickCheckKind").toString(), "LETTER");
    EXPECT_FALSE(items[1].toObject().value("done").toBool());

    // Where no plan was saved, the empty plan comes back with an empty title, no items and a null
    // update time.
    const QJsonObject empty = field("ClassroomSessionPlan", "sessionPlan", {{"subjectId", "mon-3a-tv"}, {"date", "2026-09-28"}});
    EXPECT_EQ(empty.value("lessonTitle").toString(), "");
    EXPECT_TRUE(empty.value("items").toArray().isEmpty());
    EXPECT_TRUE(empty.value("updatedAt").isNull());
    EXPECT_EQ(field("ClassroomSessionPlan", "sessionPlan", {{"subjectId", "mon-3b-tv"}, {"date", "2026-09-29"}})
                  .value("lessonTitle").toString(),
              QStringLiteral("Tập đọc: Cây bàng"));
    // A malformed date is refused only after the membership checks pass; a teacher who is not a
    // member of 4A gets ROOM_FORBIDDEN.
    EXPECT_EQ(refusal(run("ClassroomSessionPlan", {{"subjectId", "mon-4a-tv"}, {"date", "mai"}})).first, "BAD_REQUEST");
    signInMinh();
    EXPECT_EQ(refusal(run("ClassroomSessionPlan", {{"subjectId", "mon-4a-tv"}, {"date", "2026-09-28"}})).second,
              "ROOM_FORBIDDEN");
}

} // namespace
} // namespace vl::dev
