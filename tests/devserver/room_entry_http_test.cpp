// Join links and the lobby over real sockets: links issued and lobby visitors added through test
// control, the client's documents against them, and a request log that never holds a join token.
#include "tests/devserver/devserver_suite.h"
#include "tests/devserver/school_client.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace vl::testing;

namespace {

class RoomEntryOverHttp : public DevServerSuite {};

TEST_F(RoomEntryOverHttp, IssuedLinkSignsInAndNeverReachesTheLog) {
    // Issues a join link for the teacher and the mon-3a-tv subject through test control; the token
    // it returns must start with 't'.
    const std::optional<QJsonObject> issued =
        control().call("POST", "joinLinks/issue", {{"username", "huong.nguyen"}, {"subjectId", "mon-3a-tv"}});
    ASSERT_TRUE(issued) << control().errorString().toStdString();
    const QString token = issued->value("token").toString();
    EXPECT_TRUE(token.startsWith(u't'));

    SchoolClient client(server().graphqlUrl());
    // Redeeming the link needs no prior sign-in; the answer's destination is CLASS and its session
    // token is enough to join the lesson.
    const ApiAnswer answer = client.run("ClassroomRedeemJoinLink",
                                        {{"token", token}, {"device", QJsonObject{{"platform", "MACOS"}, {"label", "Mac"}}}});
    const QJsonObject redeemed = answer.data().value("redeemJoinLink").toObject();
    ASSERT_EQ(redeemed.value("destination").toString(), "CLASS");
    client.setToken(redeemed.value("sessionToken").toString());
    const ApiAnswer joined = client.run("ClassroomJoinSession", {{"subjectId", "mon-3a-tv"}, {"switchDevice", false}});
    EXPECT_EQ(joined.data().value("joinClassSession").toObject().value("outcome").toString(), "TOKEN");

    // After revoking the link, a fresh client redeeming it is refused with reason LINK_REVOKED.
    ASSERT_TRUE(control().call("POST", "joinLinks/revoke", {{"token", token}}));
    SchoolClient other(server().graphqlUrl());
    const ApiAnswer refused = other.run("ClassroomRedeemJoinLink", {{"token", token}});
    EXPECT_EQ(refused.body["errors"][0]["extensions"]["reason"].toString(), "LINK_REVOKED");

    // The log names the redeem operation but holds neither the link token nor the session token it
    // issued.
    const QByteArray log = QJsonDocument(control().log()).toJson();
    EXPECT_TRUE(log.contains("ClassroomRedeemJoinLink"));
    EXPECT_FALSE(log.contains(token.toUtf8()));
    EXPECT_FALSE(log.contains(redeemed.value("sessionToken").toString().toUtf8()));
}

TEST_F(RoomEntryOverHttp, ScriptedVisitorsKnockAndLeave) {
    SchoolClient client(server().graphqlUrl());
    const ApiAnswer login = client.run("ClassroomLogin", SchoolClient::loginVariables("huong.nguyen", "Bangxanh2025"));
    client.setToken(login.data().value("login").toObject().value("sessionToken").toString());
    // The running session's id comes from the roomEntry answer for the subject.
    const QString sessionId = client.run("ClassroomRoomEntry", {{"subjectId", "mon-3a-tv"}})
                                  .data().value("roomEntry").toObject().value("session").toObject().value("id").toString();
    ASSERT_FALSE(sessionId.isEmpty());

    // Two visitors knock, one by full name with a reason and one by username; the test expects
    // them listed in knock order.
    const auto knock = control().call("POST", "lobby/knock", {{"sessionId", sessionId}, {"fullName", "Lê Bảo Ngọc"}, {"reason", "OTHER_DEVICE"}});
    ASSERT_TRUE(knock) << control().errorString().toStdString();
    ASSERT_TRUE(control().call("POST", "lobby/knock", {{"sessionId", sessionId}, {"username", "hs3a01"}}));
    QJsonArray lobby = client.run("ClassroomLobby", {{"sessionId", sessionId}}).data().value("lobby").toArray();
    ASSERT_EQ(lobby.size(), 2);
    EXPECT_EQ(lobby.at(0)["account"]["fullName"].toString(), QStringLiteral("Lê Bảo Ngọc"));
    EXPECT_EQ(lobby.at(0)["reason"].toString(), "OTHER_DEVICE");

    // Removes the first visitor by the entryId its knock returned, then admits the one left, which
    // leaves nobody waiting.
    ASSERT_TRUE(control().call("POST", "lobby/leave", {{"entryId", knock->value("entryId")}}));
    lobby = client.run("ClassroomLobby", {{"sessionId", sessionId}}).data().value("lobby").toArray();
    ASSERT_EQ(lobby.size(), 1);
    const ApiAnswer admitted = client.run("ClassroomAdmit", {{"sessionId", sessionId}, {"entryIds", QJsonArray{lobby.at(0)["id"]}}});
    EXPECT_EQ(admitted.data().value("admitFromLobby").toObject().value("waiting").toInt(), 0);
    EXPECT_TRUE(client.run("ClassroomLobby", {{"sessionId", sessionId}}).data().value("lobby").toArray().isEmpty());

    // Ending the session through control reports ended as true.
    const auto ended = control().call("POST", "classSessions/end", {{"sessionId", sessionId}});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->value("ended").toBool());
}

} // namespace
