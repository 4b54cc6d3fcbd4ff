// The roads into a class as a teacher meets them against the demo school: My Day's room check and
// its "Vào lớp", a join link handed over by a second launch, a malformed link, the question when
// another device already teaches the class, a student let in from the lobby, and a password reset
// while the room is open. Join tokens reach neither the client's output nor the school's log.
//
// huong.nguyen's 3A Tiếng Việt ("mon-3a-tv") is open from the minute the school starts.
#include "tests/support/client_process.h"
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>

namespace {

const QString kSubject = QStringLiteral("mon-3a-tv");
const QString kRoomCheck = QStringLiteral("/lop/mon-3a-tv/kiem-tra");
const QString kRoom = QStringLiteral("/lop/mon-3a-tv");

// One teacher's window, driven over its automation socket.
struct Window {
    vl::testing::ClientProcess process;
    vl::automation::Client& a() { return process.automation(); }
    QString path() { return a().request({{"cmd", "route"}}).value("path").toString(); }
    bool type(const QString& name, const QString& text) {
        return a().request({{"cmd", "type"}, {"objectName", name}, {"text", text}}).value("ok").toBool();
    }
    void signIn() {
        ASSERT_TRUE(a().waitVisible("signIn.step1", 15000));
        ASSERT_TRUE(type("signIn.code", "demo"));
        ASSERT_TRUE(a().waitVisible("signIn.schoolCard"));
        ASSERT_TRUE(a().waitHidden("bootCover"));
        ASSERT_TRUE(a().click("signIn.next").value("ok").toBool());
        ASSERT_TRUE(a().waitVisible("signIn.step2"));
        ASSERT_TRUE(type("signIn.username", "huong.nguyen"));
        ASSERT_TRUE(type("signIn.password", "Bangxanh2025"));
        ASSERT_TRUE(a().click("signIn.submit").value("ok").toBool());
        ASSERT_TRUE(a().waitVisible("myDay.cards", 15000)) << path().toStdString();
    }
    // On the room check with "Vào lớp" armed.
    void toRoomCheck() {
        ASSERT_TRUE(a().navigate(kRoomCheck).value("ok").toBool());
        ASSERT_TRUE(a().waitVisible("roomCheck.join", 15000));
        QDeadlineTimer deadline(5000);
        while (!a().read("roomCheck.join").value("enabled").toBool() && !deadline.hasExpired()) a().settle(100);
        ASSERT_TRUE(a().read("roomCheck.join").value("enabled").toBool());
    }
};

class RoomEntryE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    bool start(Window& w, const QStringList& arguments = {}) {
        w.process.captureOutput();
        return w.process.start(server.graphqlUrl(), server.rtUrl(), arguments);
    }
    std::vector<QJsonObject> requestsOf(const QString& operation, quint64 afterId = 0) {
        std::vector<QJsonObject> out;
        for (const QJsonValue& entry : control.log(afterId))
            if (entry.toObject().value("operationName").toString() == operation) out.push_back(entry.toObject());
        return out;
    }
    quint64 lastLogId() {
        const QJsonArray entries = control.log();
        return entries.isEmpty() ? 0 : quint64(entries.last().toObject().value("id").toDouble());
    }
    // A teacher link for today's open class, as the school hands it out.
    QJsonObject issueLink() {
        const auto issued = control.call("POST", "joinLinks/issue", {{"username", "huong.nguyen"}, {"subjectId", kSubject}});
        return issued.value_or(QJsonObject{});
    }

    vl::testing::DevServerProcess server;
    vl::testing::DevServerControl control{server};
};

// My Day → room check → "Vào lớp" pressed twice → the room with one join; a student knocks and is
// let in; the same teacher on a second computer is asked whether to switch, switches, and the first
// computer shows why it left.
TEST_F(RoomEntryE2E, MyDayToTheRoomTheLobbyAndASecondDevice) {
    Window first;
    ASSERT_TRUE(start(first));
    first.signIn();
    ASSERT_TRUE(first.a().click("myDay.enter." + kSubject).value("ok").toBool());
    ASSERT_TRUE(first.a().waitPath(kRoomCheck, 15000)) << first.path().toStdString();
    first.toRoomCheck();
    const quint64 beforeJoin = lastLogId();
    ASSERT_TRUE(first.a().click("roomCheck.join").value("ok").toBool());
    first.a().click("roomCheck.join");
    ASSERT_TRUE(first.a().waitPath(kRoom, 15000)) << first.path().toStdString();
    ASSERT_TRUE(first.a().waitVisible("room.leave", 15000));
    first.a().settle(500);
    EXPECT_EQ(requestsOf("ClassroomJoinSession", beforeJoin).size(), 1u);

    // A student knocks: the pill says so; its button lets exactly that student in.
    const QString sessionId = issueLink().value("sessionId").toString();
    ASSERT_FALSE(sessionId.isEmpty());
    const auto knock = control.call("POST", "lobby/knock", {{"sessionId", sessionId}, {"fullName", "Nguyễn Minh An"}});
    ASSERT_TRUE(knock) << control.errorString().toStdString();
    ASSERT_TRUE(first.a().waitVisible("lobby.pillText", 15000)) << first.process.output().toStdString();
    EXPECT_EQ(first.a().read("lobby.pillText").value("text").toString(), QString::fromUtf8("1 em đang chờ"));
    EXPECT_EQ(first.a().read("lobby.admitShown").value("text").toString(), QString::fromUtf8("Cho vào"));
    ASSERT_TRUE(first.a().click("lobby.admitShown").value("ok").toBool());
    ASSERT_TRUE(first.a().waitHidden("lobby.pill", 15000));
    EXPECT_EQ(requestsOf("ClassroomAdmit").size(), 1u);

    // The same account on another computer: the question, then the switch.
    Window second;
    ASSERT_TRUE(start(second));
    second.signIn();
    second.toRoomCheck();
    ASSERT_TRUE(second.a().click("roomCheck.join").value("ok").toBool());
    ASSERT_TRUE(second.a().waitVisible("roomCheck.switch", 15000));
    const QString question = second.a().read("roomCheck.switchTitle").value("text").toString();
    EXPECT_TRUE(question.startsWith(QString::fromUtf8("Bạn đang dạy trên "))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QString::fromUtf8(". Chuyển sang máy này?"))) << question.toStdString();
    const quint64 beforeSwitch = lastLogId();
    ASSERT_TRUE(second.a().click("roomCheck.switchGo").value("ok").toBool());
    ASSERT_TRUE(second.a().waitPath(kRoom, 15000)) << second.path().toStdString();
    // The school lets a second machine in only when it asks to take the first one's place.
    EXPECT_EQ(requestsOf("ClassroomJoinSession", beforeSwitch).size(), 1u);

    // The first computer was told, and asks for nothing more.
    ASSERT_TRUE(first.a().waitVisible("room.switched", 15000));
    EXPECT_EQ(first.a().read("room.switchedTitle").value("text").toString(), QString::fromUtf8("Bạn đã chuyển sang máy khác"));
    EXPECT_TRUE(first.a().read("room.switchedHome").value("visible").toBool());
    first.a().settle(1000);
    EXPECT_EQ(requestsOf("ClassroomJoinSession", beforeSwitch).size(), 1u);
}

// A malformed link at launch is refused without a request; a good one handed over by a second
// launch takes the running window to the room check, redeemed once. The token is in no log.
TEST_F(RoomEntryE2E, LinksAtLaunchAndFromASecondLaunch) {
    Window w;
    ASSERT_TRUE(start(w, {"velinora-teacher://j/abc"}));
    ASSERT_TRUE(w.a().waitVisible("join.message", 15000)) << w.path().toStdString();
    EXPECT_EQ(w.a().read("join.message").value("title").toString(), QString::fromUtf8("Liên kết không đúng hoặc đã hết hạn"));
    EXPECT_EQ(w.path(), QStringLiteral("/j"));
    EXPECT_TRUE(requestsOf("ClassroomRedeemJoinLink").empty());
    EXPECT_TRUE(requestsOf("ClassroomJoinLinkStatus").empty());

    const QString token = issueLink().value("token").toString();
    ASSERT_TRUE(token.startsWith('t')) << token.toStdString();
    const auto second = w.process.launchAgain({"velinora-teacher://j/" + token});
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    // Handed over and gone at once (the bound leaves room for a busy test machine).
    EXPECT_LT(second.elapsedMs, 3000) << second.output.toStdString();
    RecordProperty("secondLaunchMs", int(second.elapsedMs));
    std::printf("second launch handed over in %lld ms\n", static_cast<long long>(second.elapsedMs));

    ASSERT_TRUE(w.a().waitPath(kRoomCheck, 20000)) << w.path().toStdString();
    ASSERT_TRUE(w.a().waitVisible("roomCheck.join", 15000));
    EXPECT_EQ(requestsOf("ClassroomRedeemJoinLink").size(), 1u);

    const QString output = w.process.output() + second.output;
    EXPECT_FALSE(output.contains(token)) << "the client printed the join token";
    EXPECT_FALSE(output.contains(token.mid(1, 20))) << "the client printed part of the join token";
    const QByteArray log = QJsonDocument(control.log()).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(log.contains(token.toUtf8())) << "the school's request log holds the join token";
}

// The school ends every session of the account (a password reset) while the room is open: one
// sign-out, the sign-in screen's banner, and no token left.
TEST_F(RoomEntryE2E, APasswordResetInTheRoomSignsOutOnce) {
    Window w;
    ASSERT_TRUE(start(w));
    w.signIn();
    w.toRoomCheck();
    ASSERT_TRUE(w.a().click("roomCheck.join").value("ok").toBool());
    ASSERT_TRUE(w.a().waitVisible("room.leave", 15000)) << w.path().toStdString();
    // The room is on the control channel before the school acts.
    QDeadlineTimer deadline(10000);
    while (control.rtConnectionCount() < 1 && !deadline.hasExpired()) w.a().settle(100);
    ASSERT_GE(control.rtConnectionCount(), 1);

    ASSERT_GT(control.revokeSessions("huong.nguyen", "PASSWORD_RESET"), 0);
    ASSERT_TRUE(w.a().waitVisible("signIn.notice", 15000)) << w.path().toStdString();
    EXPECT_EQ(w.path(), QStringLiteral("/dang-nhap"));
    EXPECT_EQ(w.a().read("signIn.notice").value("text").toString(),
              QString::fromUtf8("Máy này đã bị đăng xuất vì mật khẩu vừa được đặt lại — đăng nhập bằng mật khẩu mới trên phiếu"));
    EXPECT_EQ(w.a().read("session.token").value("text").toString(), QStringLiteral("none"));
    w.a().settle(1000);
    EXPECT_EQ(w.process.output().count(QStringLiteral("[api] session lost")), 1) << w.process.output().toStdString();
}

} // namespace
