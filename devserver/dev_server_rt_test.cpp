// The demo school's control channel in process, over real sockets: who may watch a session, who
// is held to the host's pings, and the notices that commands send to a session's watchers.
#include "devserver/dev_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/domain/sign_in.h"
#include "devserver/rt/rt_server.h"
#include "devserver/rt/rt_server_test_fixture.h"
#include "devserver/school_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::devserver {
namespace {

using vl::testing::RawHttpClient;
using Peer = rt::server::testing::RtPeer;

// Dereferences the parsed time without checking it, so it is only used with literal times that
// parse.
qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

// A Monday at 10:07:42 at school: 3A's Tiếng Việt (Hương, with Mai Anh assisting) runs from
// 09:47, 3B's Tiếng Anh (Minh) too.
const QString kThreeA = QStringLiteral("cs-mon-3a-tv-20260928-0947");
const QString kThreeBEnglish = QStringLiteral("cs-mon-3b-ta-20260928-0947");

// The token authenticates requests, and the device key is sent alongside it as X-Velinora-Device.
// Both come from one signIn call.
struct Account {
    QString token;
    QString deviceKey;
};

// Runs a real DevServer with the demo school on a free port, under fake time fixed at a Monday
// morning when both listed sessions are running. Pings and silences are driven by advancing that
// fake time rather than by waiting.
class DevServerRtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // errorString is printed on failure so a busy or refused socket is visible in the test
        // output.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ASSERT_TRUE(http.connectTo(server.port()));
    }

    // Signs the demo account in on a machine of its own.
    Account signIn(const QString& username, const QString& password, dev::ClientKind client = dev::ClientKind::Web) {
        dev::LoginInput input;
        input.username = username;
        input.password = password;
        input.schoolCode = QStringLiteral("demo");
        input.client = client;
        input.surface = dev::Surface::Classroom;
        input.device = dev::DeviceInput{dev::DevicePlatform::MacOs, QStringLiteral("Máy thử")};
        // Each username gets its own device key, with dots replaced by dashes, so every account
        // signs in as a separate machine.
        const QString key = QStringLiteral("device-key-of-%1-aaaaaaaaaaaaaaaaaaaaaaaa").arg(username).replace(u'.', u'-');
        // Signs in through the API object directly rather than over HTTP. Only the later GraphQL
        // calls use the HTTP client.
        const dev::LoginAnswer answer = server.api().signIn().login(input, key);
        const auto* result = std::get_if<dev::LoginResult>(&answer);
        EXPECT_TRUE(result && result->status == dev::LoginStatus::Ok) << username.toStdString();
        // On a refused sign-in the EXPECT above records the failure, and an empty token is
        // returned so the test goes on and fails where the token is used.
        return {result ? result->sessionToken : QString(), key};
    }

    // Opens a control channel with the account's token and watches `sessionId`; the first answer
    // to the watch is awaited (`watching`, or `error` when refused).
    void watch(Peer& peer, const Account& account, const QString& sessionId) {
        peer.openWithToken(server.port(), account.token);
        // The watch is only sent after the server's first bus.status, so it cannot race the
        // channel's opening.
        ASSERT_TRUE(peer.waitFor("bus.status"));
        peer.send({{"type", "watch"}, {"session_id", sessionId}, {"caps", QJsonArray{"chat.message"}}});
        // Either answer ends the wait, so refused and accepted watches are both handled by the
        // caller's checks.
        ASSERT_TRUE(RawHttpClient::waitUntil([&] { return peer.count("watching") + peer.count("error") > 0; }));
    }

    // Sends a GraphQL document over HTTP as the account; the whole answer.
    QJsonObject graphql(const Account& account, const QByteArray& operation, const QByteArray& query,
                        const QJsonObject& variables) {
        const QByteArray body = QJsonDocument(QJsonObject{{"operationName", QString::fromLatin1(operation)},
                                                          {"query", QString::fromLatin1(query)},
                                                          {"variables", variables}})
                                    .toJson(QJsonDocument::Compact);
        // Content-Length is taken from the compact body, so the request is framed exactly; the
        // token and key are sent as Latin-1.
        http.send("POST /edu/graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                  "X-Requested-With: velinora\r\nAuthorization: Bearer " + account.token.toLatin1() +
                  "\r\nX-Velinora-Device: " + account.deviceKey.toLatin1() +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const auto response = http.readResponse();
        EXPECT_TRUE(response);
        // A missing response gives an empty object, so later lookups read undefined values instead
        // of crashing.
        return response ? QJsonDocument::fromJson(response->body).object() : QJsonObject();
    }
    QJsonObject setRoomLock(const Account& account, const QString& sessionId, bool locked) {
        return graphql(account, "ClassroomSetRoomLock",
                       "mutation ClassroomSetRoomLock($sessionId: ID!, $locked: Boolean!) { "
                       "setRoomLock(sessionId: $sessionId, locked: $locked) { id roomLocked } }",
                       {{"sessionId", sessionId}, {"locked", locked}});
    }
    QJsonObject setMicPolicy(const Account& account, const QString& sessionId, const QString& policy) {
        return graphql(account, "ClassroomSetMicPolicy",
                       "mutation ClassroomSetMicPolicy($sessionId: ID!, $policy: MicPolicy!) { "
                       "setMicPolicy(sessionId: $sessionId, policy: $policy) { session { id micPolicyVersion } } }",
                       {{"sessionId", sessionId}, {"policy", policy}});
    }

    // Everything the server sent the peer before it answers a ping sent now has arrived.
    static void settle(Peer& peer) {
        // The current pong count is read first, because waiting for "pong" alone would be
        // satisfied by an earlier pong.
        const int pongs = peer.count("pong");
        peer.send({{"type", "ping"}});
        ASSERT_TRUE(peer.waitFor("pong", pongs + 1));
    }

    vl::testing::FakeTime time{at("2026-09-28T10:07:42+07:00")};
    // Port 0 lets the OS pick a free port, which server.port() reports afterwards. The same
    // FakeTime serves as both time source and clock.
    DevServer server{DevServerOptions{.port = 0, .demo = true}, time, time.clock()};
    RawHttpClient http;
};

TEST_F(DevServerRtTest, OnlyPeopleOfTheSessionsClassWatchIt) {
    const struct Row {
        const char* label;
        const char* username;
        const char* password;
        dev::ClientKind client;
        QString session;
        bool watches;
    } rows[] = {
        {"main teacher", "huong.nguyen", "Bangxanh2025", dev::ClientKind::Web, kThreeA, true},
        {"assistant", "maianh.bui", "Hocvui-2025", dev::ClientKind::Web, kThreeA, true},
        {"student of the class", "hs3a02", "bautroi1561", dev::ClientKind::App, kThreeA, true},
        {"student of another class", "hs3b01", "bautroi6659", dev::ClientKind::App, kThreeA, false},
        {"teacher of another subject", "minh.tran", "Sachvo-2468", dev::ClientKind::Web, kThreeA, false},
        {"no such session", "huong.nguyen", "Bangxanh2025", dev::ClientKind::Web, QStringLiteral("session-demo-1"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A fresh peer per row keeps each row's watching and error counts separate.
        Peer peer;
        watch(peer, signIn(row.username, row.password, row.client), row.session);
        if (row.watches) {
            EXPECT_EQ(peer.last("watching").value("session_id").toString(), row.session);
            EXPECT_EQ(peer.count("error"), 0);
        } else {
            // A refusal names the session it refers to, whether the session is foreign to the user
            // or does not exist.
            EXPECT_EQ(peer.last("error"),
                      (QJsonObject{{"type", "error"}, {"code", "FORBIDDEN"}, {"session_id", row.session}}));
            EXPECT_EQ(peer.count("watching"), 0);
        }
    }
}

TEST_F(DevServerRtTest, CommandsAnnounceTheirChangesToTheSessionsWatchersOnly) {
    const Account huong = signIn("huong.nguyen", "Bangxanh2025");
    Peer teacher, student, outsider, otherClass;
    watch(teacher, huong, kThreeA);
    watch(student, signIn("hs3a02", "bautroi1561", dev::ClientKind::App), kThreeA);
    watch(otherClass, signIn("minh.tran", "Sachvo-2468"), kThreeBEnglish);
    watch(outsider, signIn("hs3b01", "bautroi6659", dev::ClientKind::App), kThreeA);  // refused
    ASSERT_EQ(outsider.count("error"), 1);

    const QJsonObject locked = setRoomLock(huong, kThreeA, true);
    EXPECT_EQ(locked.value("data").toObject().value("setRoomLock").toObject().value("roomLocked"), true);
    // The first change to the session brings its version to 1.
    for (Peer* watcher : {&teacher, &student}) {
        ASSERT_TRUE(watcher->waitFor("room.lock.changed"));
        EXPECT_EQ(watcher->last("room.lock.changed"),
                  (QJsonObject{{"type", "room.lock.changed"}, {"locked", true}, {"session_id", kThreeA}, {"version", 1}}));
    }
    // The policy change takes the version to 2. The next two calls change nothing, and the unlock
    // takes it to 3.
    setMicPolicy(huong, kThreeA, QStringLiteral("LOCKED"));
    setRoomLock(huong, kThreeA, true);  // already locked: nothing changes, nothing is sent
    // Setting the same policy again is not announced, so the count of mic.policy.changed stays at
    // 1.
    setMicPolicy(huong, kThreeA, QStringLiteral("LOCKED"));
    setRoomLock(huong, kThreeA, false);
    for (Peer* watcher : {&teacher, &student}) {
        // Waiting for the second lock notice also ensures that the earlier mic notice has arrived.
        ASSERT_TRUE(watcher->waitFor("room.lock.changed", 2));
        EXPECT_EQ(watcher->count("mic.policy.changed"), 1);
        EXPECT_EQ(watcher->last("mic.policy.changed"),
                  (QJsonObject{{"type", "mic.policy.changed"}, {"session_id", kThreeA}, {"version", 2}}));
        EXPECT_EQ(watcher->last("room.lock.changed").value("locked"), false);
        EXPECT_EQ(watcher->last("room.lock.changed").value("version"), 3);
    }

    // A refused command changes nothing and announces nothing.
    const QJsonObject refused = setRoomLock(signIn("hs3a14", "thuyen9589", dev::ClientKind::App), kThreeA, true);
    EXPECT_EQ(refused.value("errors").toArray().first().toObject().value("extensions").toObject().value("code"), "FORBIDDEN");

    // settle is needed before counting, because absence can only be checked once everything sent
    // earlier has arrived. The teacher is settled so the count of 2 is final.
    for (Peer* other : {&outsider, &otherClass, &teacher}) settle(*other);
    for (Peer* other : {&outsider, &otherClass}) {
        EXPECT_EQ(other->count("room.lock.changed"), 0);
        EXPECT_EQ(other->count("mic.policy.changed"), 0);
    }
    EXPECT_EQ(teacher.count("room.lock.changed"), 2);
    // The server's own version, 3, matches the three announced changes.
    EXPECT_EQ(server.rt().version(kThreeA), 3);
}

TEST_F(DevServerRtTest, OnlyTheMainTeacherIsHeldToTheHostsPings) {
    Peer host, assistant, student;
    watch(host, signIn("huong.nguyen", "Bangxanh2025"), kThreeA);
    watch(assistant, signIn("maianh.bui", "Hocvui-2025"), kThreeA);
    watch(student, signIn("hs3a02", "bautroi1561", dev::ClientKind::App), kThreeA);
    // The assistant pings as often as a host would: that does not make her one.
    for (int i = 0; i < 3; ++i) {
        assistant.send({{"type", "ping"}});
        ASSERT_TRUE(assistant.waitFor("pong", i + 1));
        time.advance(2'000);
    }
    ASSERT_TRUE(host.waitClosed());
    EXPECT_EQ(host.code, rt::server::kCloseHostSilent);

    // A further 60 s of silence from the student, plus the assistant's pings, still closes neither
    // of them, so neither is held to the host's timeout.
    time.advance(60'000);
    settle(assistant);
    settle(student);
    EXPECT_FALSE(assistant.closed);
    EXPECT_FALSE(student.closed);
}

} // namespace
} // namespace vl::devserver
