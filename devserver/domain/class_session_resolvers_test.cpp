#include "devserver/domain/day_api_fixture.h"

#include "common/testing/qt_printers.h"

namespace vl::dev {
namespace {

using apitest::at;
using apitest::DayApiTest;
using apitest::instant;
using apitest::lessonOf;

const QString kOpen = QStringLiteral("cs-mon-3a-tv-20260928-0947");     // 09:47–10:27, open at the start
const QString kEnded = QStringLiteral("cs-mon-3b-tv-20260928-0727");    // closed at 08:17
const QString kNotYet = QStringLiteral("cs-mon-4a-tv-20260928-1047");   // opens at 10:32

TEST_F(DayApiTest, ClassSessionIsReadOnceItsRoomOpened) {
    signInHuong();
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

    const QJsonObject ended = field("ClassroomSession", "classSession", {{"id", kEnded}});
    EXPECT_EQ(ended.value("status").toString(), "ENDED");
    EXPECT_EQ(ended.value("endedReason").toString(), "AUTO");
    EXPECT_EQ(instant(ended.value("endedAt")), at("2026-09-28T08:17:00+07:00"));

    for (const QString& id : {kNotYet, QStringLiteral("khong-co"), QStringLiteral("cs-mon-3a-tv-20260928-0948")})
        EXPECT_TRUE(run("ClassroomSession", {{"id", id}}).value("data").toObject().value("classSession").isNull()) << id.toStdString();

    signInMinh();
    EXPECT_EQ(refusal(run("ClassroomSession", {{"id", kOpen}})).second, "ROOM_FORBIDDEN");
}

TEST_F(DayApiTest, RoomLockAndMicPolicyOnlyMoveForward) {
    const struct Step {
        const char* who;  // huong: main teacher; maianh: assistant
        const char* operation;
        QJsonObject variables;
        bool roomLocked;
        const char* micPolicy;
        int micPolicyVersion;
    } steps[] = {
        {"huong", "ClassroomSetRoomLock", {{"locked", true}}, true, "OPEN", 0},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, true, "LOCKED", 1},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, true, "LOCKED", 1},  // no change, no new version
        {"maianh", "ClassroomSetMicPolicy", {{"policy", "OPEN"}}, true, "OPEN", 2},
        {"maianh", "ClassroomSetRoomLock", {{"locked", false}}, false, "OPEN", 2},
        {"huong", "ClassroomSetMicPolicy", {{"policy", "LOCKED"}}, false, "LOCKED", 3},
    };
    for (const Step& step : steps) {
        if (QLatin1String(step.who) == QLatin1String("huong")) signInHuong();
        else signInAs("maianh.bui", "Hocvui-2025");
        QJsonObject variables = step.variables;
        variables.insert("sessionId", kOpen);
        const QJsonObject data = run(step.operation, variables).value("data").toObject();
        QJsonObject session;
        if (QLatin1String(step.operation) == QLatin1String("ClassroomSetRoomLock")) {
            session = data.value("setRoomLock").toObject();
        } else {
            const QJsonObject answer = data.value("setMicPolicy").toObject();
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
    }
}

TEST_F(DayApiTest, ALockedRoomStaysOpenToItsTeachers) {
    signInHuong();
    run("ClassroomSetRoomLock", {{"sessionId", kOpen}, {"locked", true}});
    const QJsonObject lesson = lessonOf(field("ClassroomMyDay", "myDay"), "mon-3a-tv");
    EXPECT_EQ(lesson.value("entry").toObject().value("state").toString(), "OPEN");
    EXPECT_EQ(field("ClassroomRoomEntry", "roomEntry", {{"subjectId", "mon-3a-tv"}}).value("state").toString(), "OPEN");
}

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
    EXPECT_FALSE(store.classSessions().state(kOpen).roomLocked);
    EXPECT_EQ(store.classSessions().state(kOpen).micPolicyVersion, 0);
}

} // namespace
} // namespace vl::dev
