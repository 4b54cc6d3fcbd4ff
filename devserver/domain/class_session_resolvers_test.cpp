/*
 * Drives the class-session resolvers end to end through the GraphQL engine against the demo
 * school. The tests sign in as the subject's main teacher, its assistant, a student of the class,
 * or a teacher outside it. Reads check the session's fields and that sessions without an opened
 * room read as null. Commands check that the lock and mic policy change only when the value
 * differs, that each answer matches a later read, and that each real change publishes one notice.
 * Refusals are compared by error code and reason, and the activities tests check the staff-only
 * plan and the star-visibility filtering a student sees.
 */
#include "devserver/domain/day_api_fixture.h"

#include "common/testing/qt_printers.h"

namespace vl::dev {
namespace {

using apitest::at;
using apitest::DayApiTest;
using apitest::instant;
using apitest::lessonOf;

// Three sessions around the fixture's start time: one whose room is open, one already closed
// automatically, and one whose room opens later that morning.
const QString kOpen = QStringLiteral("cs-mon-3a-tv-20260928-0947");     // 09:47–10:27, open at the start
const QString kEnded = QStringLiteral("cs-mon-3b-tv-20260928-0727");    // closed at 08:17
const QString kNotYet = QStringLiteral("cs-mon-4a-tv-20260928-1047");   // opens at 10:32

TEST_F(DayApiTest, ClassSessionIsReadOnceItsRoomOpened) {
    signInHuong();
    // The main teacher reads the open session; the assertions pin the demo seed's window times,
    // class size, assistant and the defaults of an untouched session.
    const QJsonObject session = field("ClassroomSession", "classSession", {{"id", kOpen}});
    EXPECT_EQ(session.value("id").toString(), kOpen);
    EXPECT_EQ(session.value("subjectId").toString(), "mon-3a-tv");
    EXPECT_EQ(session.value("status").toString(), "OPEN");
    EXPECT_EQ(session.value("role").toString(), "MAIN_TEACHER");
    EXPECT_EQ(instant(session.value("opensAt")), at("2026-09-28T09:32:00+07:00"));
    EXPECT_EQ(instant(session.value("autoCloseAt")), at("2026-09-28T10:37:00+07:00"));
    EXPECT_EQ(session.value("studentTotal").toInt(), 28);
    EXPECT_EQ(session.value("micPolicy").toString(), "OPEN");
    EXPECT_EQ(session.value("micPolicyVersion").toInt(), 0);
    EXPECT_FALSE(session.value("roomLocked").toBool());
    EXPECT_TRUE(session.value("endedAt").isNull());
    EXPECT_EQ(session.value("assistant").toObject().value("id").toString(), "tg-maianh");

    // The ended session still reads successfully, with status ENDED and reason AUTO because nobody
    // ended it early.
    const QJsonObject ended = field("ClassroomSession", "classSession", {{"id", kEnded}});
    EXPECT_EQ(ended.value("status").toString(), "ENDED");
    EXPECT_EQ(ended.value("endedReason").toString(), "AUTO");
    EXPECT_EQ(instant(ended.value("endedAt")), at("2026-09-28T08:17:00+07:00"));

    // A not-yet-opened session, an id that matches nothing, and an id one minute off the open
    // session all answer a null classSession with no error.
    for (const QString& id : {kNotYet, QStringLiteral("khong-co"), QStringLiteral("cs-mon-3a-tv-20260928-0948")})
        EXPECT_TRUE(run("ClassroomSession", {{"id", id}}).value("data").toObject().value("classSession").isNull()) << id.toStdString();

    signInMinh();
    // An account outside the class is refused with ROOM_FORBIDDEN even for the open session.
    EXPECT_EQ(refusal(run("ClassroomSession", {{"id", kOpen}})).second, "ROOM_FORBIDDEN");
}

// Each step signs in one staff account, sends one command, and states the expected lock, policy,
// version and notice afterwards. For example, the version goes 0, 1 (OPEN→LOCKED), stays 1 on a
// repeated LOCKED, then 2 and 3 on the next two real changes.
TEST_F(DayApiTest, RoomLockAndMicPolicyOnlyMoveForward) {
    const struct Step {
        const char* who;  // huong: main teacher; maianh: assistant
        const char* operation;
        QJsonObject variables;
        bool roomLocked;
        const char* micPolicy;
        int micPolicyVersion;
        // An empty notice means the step must leave `published` exactly as long as before.
        QJsonObject notice;  // announced to the session's watchers; empty: nothing changed, nothing sent
    } steps[] = {
        {"huong", "ClassroomSetRoomLock", {{"locked", true}}, true, "OPEN", 0, {{"type", "room.lock.changed"}, {"locked", true}}},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, true, "LOCKED", 1, {{"type", "mic.policy.changed"}}},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, true, "LOCKED", 1, {}},  // no change, no new version
        {"huong", "ClassroomSetRoomLock", {{"locked", true}}, true, "LOCKED", 1, {}},
        {"maianh", "ClassroomSetMicPolicy", {{"policy", "OPEN"}}, true, "OPEN", 2, {{"type", "mic.policy.changed"}}},
        {"maianh", "ClassroomSetRoomLock", {{"locked", false}}, false, "OPEN", 2, {{"type", "room.lock.changed"}, {"locked", false}}},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, false, "LOCKED", 3, {{"type", "mic.policy.changed"}}},
    };
    for (const Step& step : steps) {
        if (QLatin1String(step.who) == QLatin1String("huong")) signInHuong();
        else signInMaiAnh();
        // Taking the length of `published` before each step lets the loop check that only this
        // step's notice was added.
        const std::size_t before = published.size();
        QJsonObject variables = step.variables;
        variables.insert("sessionId", kOpen);
        const QJsonObject data = run(step.operation, variables).value("data").toObject();
        QJsonObject session;
        if (QLatin1String(step.operation) == QLatin1String("ClassroomSetRoomLock")) {
            session = data.value("setRoomLock").toObject();
        } else {
            const QJsonObject answer = data.value("setMicPolicy").toObject();
            // The mic-policy answer always reports zero students targeted and zero failed here,
            // because no student has joined the room in this fixture.
            EXPECT_EQ(answer.value("result").toObject(), (QJsonObject{{"targeted", 0}, {"failed", 0}}));
            session = answer.value("session").toObject();
        }
        // The answer and a later read agree.
        for (const QJsonObject& s : {session, field("ClassroomSession", "classSession", {{"id", kOpen}})}) {
            EXPECT_EQ(s.value("id").toString(), kOpen);
            EXPECT_EQ(s.value("roomLocked").toBool(), step.roomLocked) << step.operation;
            EXPECT_EQ(s.value("micPolicy").toString(), step.micPolicy) << step.operation;
            EXPECT_EQ(s.value("micPolicyVersion").toInt(), step.micPolicyVersion) << step.operation;
        }
        if (step.notice.isEmpty()) {
            EXPECT_EQ(published.size(), before) << step.operation;
        } else {
            ASSERT_EQ(published.size(), before + 1) << step.operation;
            // Notices are keyed by session id, and room-lock notices carry the new value while
            // mic-policy notices carry only their type.
            EXPECT_EQ(published.back(), std::make_pair(kOpen, step.notice)) << step.operation;
        }
    }
}

// Locking the room must not shut out its staff: after the main teacher locks it, both the day view
// and the room entry still show the lesson as OPEN for that teacher.
TEST_F(DayApiTest, ALockedRoomStaysOpenToItsTeachers) {
    signInHuong();
    run("ClassroomSetRoomLock", {{"sessionId", kOpen}, {"locked", true}});
    const QJsonObject lesson = lessonOf(field("ClassroomMyDay", "myDay"), "mon-3a-tv");
    EXPECT_EQ(lesson.value("entry").toObject().value("state").toString(), "OPEN");
    EXPECT_EQ(field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-3a-tv"}}).value("state").toString(), "OPEN");
}

// Each row tries both commands under one refusal case and compares the error code and reason.
// Cases without a session answer NOT_FOUND with an empty reason.
TEST_F(DayApiTest, CommandsOnSessionsAreRefused) {
    const struct Row {
        const char* label;
        bool asMinh;
        QString sessionId;
        const char* code;
        const char* reason;
    } rows[] = {
        {"not in the class", true, kOpen, "FORBIDDEN", "ROOM_FORBIDDEN"},
        {"ended", false, kEnded, "BAD_REQUEST", "SESSION_ENDED"},
        {"not open yet", false, kNotYet, "NOT_FOUND", ""},
        {"unknown", false, QStringLiteral("cs-khong-co-20260928-0947"), "NOT_FOUND", ""},
    };
    for (const Row& row : rows) {
        if (row.asMinh) signInMinh();
        else signInHuong();
        for (const auto& [operation, variables] :
             {std::pair{"ClassroomSetRoomLock", QJsonObject{{"sessionId", row.sessionId}, {"locked", true}}},
              std::pair{"ClassroomSetMicPolicy", QJsonObject{{"sessionId", row.sessionId}, {"policy", "LOCKED"}}}}) {
            const auto [code, reason] = refusal(run(operation, variables));
            EXPECT_EQ(code, row.code) << row.label << " " << operation;
            EXPECT_EQ(reason, row.reason) << row.label << " " << operation;
        }
    }
    // After all the refusals, the open session is still unlocked, still at policy version 0, and
    // no notice was published.
    EXPECT_FALSE(store.classSessions().state(kOpen).roomLocked);
    EXPECT_EQ(store.classSessions().state(kOpen).micPolicyVersion, 0);
    EXPECT_TRUE(published.empty());
}

// Moving the clock past the later lesson's opening gives it a session. Both the main teacher and
// the assistant then see empty live activities, the day's two-item plan and an empty star summary
// with SELF visibility.
TEST_F(DayApiTest, RoomActivitiesStartEmptyAndCarryTheDaysPlanForStaff) {
    const QString fourA = QStringLiteral("cs-mon-4a-tv-20260928-1047");  // opened at 10:32; planned
    setNow("2026-09-28T10:40:00+07:00");
    for (const bool assistant : {false, true}) {
        if (assistant) signInMaiAnh();
        else signInHuong();
        const QJsonObject session = field("ClassroomRoomActivities", "classSession", {{"id", fourA}});
        EXPECT_EQ(session.value("id").toString(), fourA);
        const QJsonObject activities = session.value("activities").toObject();
        EXPECT_EQ(activities.value("sessionId").toString(), fourA);
        EXPECT_EQ(instant(activities.value("serverNow")), at("2026-09-28T10:40:00+07:00"));
        // No timer, pick, quick check or quiz run has been started, so each reads as null.
        for (const char* none : {"timer", "pick", "quickCheck", "quizRun"})
            EXPECT_TRUE(activities.value(QLatin1String(none)).isNull()) << none;
        const QJsonArray plan = activities.value("plan").toArray();
        ASSERT_EQ(plan.size(), 2);
        EXPECT_EQ(plan[0].toObject().value("kind").toString(), "TIMER");
        EXPECT_EQ(plan[0].toObject().value("title").toString(), QStringLiteral("Đọc thầm bài thơ"));
        EXPECT_FALSE(plan[1].toObject().value("done").toBool());
        EXPECT_EQ(activities.value("stars").toObject(),
                  (QJsonObject{{"sessionId", fourA}, {"visibility", "SELF"}, {"myCount", 0},
                               {"counts", QJsonArray()}, {"total", 0}, {"recent", QJsonArray()}}));
    }
    // No session yet (5A's Tiếng Anh opens at 12:22), or not this account's class: nothing to read.
    signInHuong();
    // A session whose room opens only later that day still reads as null, not as an error.
    EXPECT_TRUE(run("ClassroomRoomActivities", {{"id", "cs-mon-5a-ta-20260928-1237"}})
                    .value("data").toObject().value("classSession").isNull());
    signInMinh();
    // An account outside the class is refused before any activities are read.
    EXPECT_EQ(refusal(run("ClassroomRoomActivities", {{"id", fourA}})).second, "ROOM_FORBIDDEN");
}

// Three stars are recorded directly in the session facts: two for one student and one for another.
// This gives counts 2 and 1 and a total of 3; the recent list is newest first.
TEST_F(DayApiTest, RoomActivitiesShowTheStarsGivenToEachViewer) {
    // Stars given in the open 3A room, recorded the way the live room records them.
    SessionFacts& facts = store.sessionFacts();
    // Both students are recorded as joined before the stars are given, and each giveStar must
    // succeed.
    for (const char* student : {"hs-3a-02", "hs-3a-14"}) facts.recordJoin(kOpen, student, at("2026-09-28T09:45:00+07:00"));
    ASSERT_TRUE(facts.giveStar(kOpen, "hs-3a-02", StarReason::SpokeWell, "gv-huong", at("2026-09-28T09:55:00+07:00")));
    ASSERT_TRUE(facts.giveStar(kOpen, "hs-3a-14", StarReason::HelpedPeer, "tg-maianh", at("2026-09-28T09:58:00+07:00")));
    const std::optional<StarGiven> last =
        facts.giveStar(kOpen, "hs-3a-02", StarReason::DidWell, "gv-huong", at("2026-09-28T10:01:00+07:00"));
    ASSERT_TRUE(last);
    const auto starsOf = [&] {
        return field("ClassroomRoomActivities", "classSession", {{"id", kOpen}}).value("activities").toObject();
    };
    const auto counts = [](const QJsonObject& stars) {
        QStringList out;
        for (const QJsonValue& c : stars.value("counts").toArray())
            out << QStringLiteral("%1:%2").arg(c.toObject().value("accountId").toString()).arg(c.toObject().value("count").toInt());
        return out;
    };

    signInHuong();
    QJsonObject activities = starsOf();
    // Staff get a plan array, empty in this case, while a student's plan is null.
    EXPECT_TRUE(activities.value("plan").isArray());  // staff: the plan, empty today
    QJsonObject stars = activities.value("stars").toObject();
    EXPECT_EQ(counts(stars), (QStringList{"hs-3a-02:2", "hs-3a-14:1"}));
    EXPECT_EQ(stars.value("total").toInt(), 3);
    // The staff account received no stars itself, so myCount is 0 even though the total is 3.
    EXPECT_EQ(stars.value("myCount").toInt(), 0);
    const QJsonArray recent = stars.value("recent").toArray();
    ASSERT_EQ(recent.size(), 3);
    // The newest entry is the third star, so its id must match the one giveStar returned.
    const QJsonObject newest = recent[0].toObject();
    EXPECT_EQ(newest.value("id").toString(), last->id);
    EXPECT_EQ(newest.value("reason").toString(), "DID_WELL");
    EXPECT_EQ(newest.value("givenBy").toString(), "gv-huong");
    EXPECT_EQ(instant(newest.value("givenAt")), at("2026-09-28T10:01:00+07:00"));
    EXPECT_EQ(recent[1].toObject().value("studentId").toString(), "hs-3a-14");

    // A student sees the plan of nobody and, by default, only their own stars.
    const struct Row {
        StarVisibility visibility;
        QStringList counts;
        int myCount;
        int recent;
    } rows[] = {
        {StarVisibility::Self, {"hs-3a-02:2"}, 2, 2},
        {StarVisibility::All, {"hs-3a-02:2", "hs-3a-14:1"}, 2, 3},
        {StarVisibility::Off, {}, 0, 0},
    };
    signInHuyen();
    for (const Row& row : rows) {
        // Visibility is changed straight in the book before each read, since there is no mutation
        // for it here.
        store.classSessions().setStarVisibility(kOpen, row.visibility);
        activities = starsOf();
        stars = activities.value("stars").toObject();
        SCOPED_TRACE(enumName(row.visibility).toStdString());
        EXPECT_TRUE(activities.value("plan").isNull());
        EXPECT_EQ(stars.value("visibility").toString(), enumName(row.visibility));
        EXPECT_EQ(counts(stars), row.counts);
        EXPECT_EQ(stars.value("myCount").toInt(), row.myCount);
        EXPECT_EQ(stars.value("recent").toArray().size(), row.recent);
    }
}

} // namespace
} // namespace vl::dev
