/*
 * Drives RtServer end to end over real loopback sockets: each test mounts the server on an
 * HttpServer and talks to it through RtPeer WebSocket clients or a raw HTTP client. The hooks
 * stand in for the school: two fixed tokens map to accounts t1 and st1, only t1 hosts, and only
 * s1, and "forbidden" may not be watched. HttpServer and RtServer share one FakeTime, so silence
 * timeouts, refusal windows and log timestamps move only when a test calls time.advance.
 */
#include "devserver/rt/rt_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/rt/rt_server_test_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace vl::rt::server {
namespace {

using vl::testing::RawHttpClient;
using Peer = testing::RtPeer;

class RtServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port; tests read it back through http.serverPort().
    void SetUp() override {
        server.mount(http);
        ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
    }

    RtServerHooks hooks() {
        RtServerHooks h;
        h.authenticate = [](const QString& token) -> std::optional<AccountInfo> {
            if (token == "teacher-token") return AccountInfo{"t1", "k1"};
            if (token == "student-token") return AccountInfo{"st1", "k2"};
            return std::nullopt;
        };
        // An empty refusal text is answered with "SESSION_EXPIRED", as the "bearer.nobody" case
        // shows; only "reset-token" gets a revoked reason.
        h.refusal = [](const QString& token) {
            return token == "reset-token" ? QStringLiteral("SESSION_REVOKED:password_reset") : QString();
        };
        // Only the pair t1 and s1 counts as a host, so only that connection is held to the silence
        // timeout.
        h.isHost = [](const AccountInfo& a, const QString& session) { return a.accountId == "t1" && session == "s1"; };
        h.mayWatch = [](const AccountInfo&, const QString& session) { return session != "forbidden"; };
        // Records "account@session" so a test can check exactly which host was reported lost, and
        // how many times.
        h.hostLost = [this](const AccountInfo& a, const QString& session) { hostLost << a.accountId + "@" + session; };
        return h;
    }

    // Opens a peer with `token` and waits until it is open (and has the first bus.status).
    void connectPeer(Peer& peer, const QString& token) {
        // The server's first frame to an accepted connection is bus.status, so seeing it means the
        // handshake and authentication both succeeded.
        peer.openWithToken(http.serverPort(), token);
        ASSERT_TRUE(peer.waitFor("bus.status"));
    }

    // Members are destroyed in reverse order, so declaring server last destroys it before http, as
    // RtServer requires; hostLost is declared before server because hooks() captures it while
    // server is being built.
    vl::testing::FakeTime time; // the server's timers fire only when the test advances it
    HttpServer http{{}, time, time.clock()};
    QStringList hostLost;
    RtServer server{hooks(), time, time.clock()};
};

TEST_F(RtServerTest, ChoosesTheChannelProtocolAndNeverEchoesTheToken) {
    RawHttpClient raw;
    ASSERT_TRUE(raw.connectTo(http.serverPort()));
    // The raw client exposes the 101 response headers, which QWebSocket does not; the token is
    // offered before the channel subprotocol, as a real client offers it.
    raw.send("GET /edu/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
             "Sec-WebSocket-Protocol: bearer.teacher-token, velinora.rt.v1\r\n\r\n");
    const auto response = raw.readResponse(true);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 101);
    EXPECT_EQ(response->headers.value("sec-websocket-protocol"), "velinora.rt.v1");
    // Every header value is checked, not just Sec-WebSocket-Protocol, so the token may not leak
    // through any header.
    for (const auto& [name, value] : response->headers.entries()) EXPECT_FALSE(value.contains("teacher-token"));

    Peer peer;
    connectPeer(peer, "teacher-token");
    EXPECT_EQ(peer.ws.subprotocol(), "velinora.rt.v1");
    // Bus health starts out true, so the first frame reports ok true.
    EXPECT_EQ(peer.frames.front(), (QJsonObject{{"type", "bus.status"}, {"ok", true}}));
}

TEST_F(RtServerTest, RefusesMissingAndInvalidTokensWith4401AndOtherProtocols) {
    struct Case {
        QStringList protocols;
        int code;
        QString reason;
    };
    // These cases cover no bearer entry (UNAUTHENTICATED), an unknown token (default text), a
    // token whose refusal hook names a reason, and a valid token without the channel subprotocol,
    // which gets 1002 instead of 4401.
    const Case cases[] = {
        {{"velinora.rt.v1"}, 4401, "UNAUTHENTICATED"},
        {{"bearer.nobody", "velinora.rt.v1"}, 4401, "SESSION_EXPIRED"},
        {{"bearer.reset-token", "velinora.rt.v1"}, 4401, "SESSION_REVOKED:password_reset"},
        {{"bearer.teacher-token"}, 1002, "velinora.rt.v1 required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        Peer peer;
        peer.open(http.serverPort(), c.protocols);
        ASSERT_TRUE(peer.waitClosed());
        EXPECT_EQ(peer.code, c.code);
        EXPECT_EQ(peer.reason, c.reason);
        // No bus.status means each connection was refused before the welcome frame.
        EXPECT_EQ(peer.count("bus.status"), 0);
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(RtServerTest, WatchPingAndNumberedNoticesForWatchersOnly) {
    Peer teacher, student;
    connectPeer(teacher, "teacher-token");
    connectPeer(student, "student-token");
    teacher.send({{"type", "watch"}, {"session_id", "s2"}, {"caps", QJsonArray{"chat.message"}}});
    student.send({{"type", "watch"}, {"session_id", "s2"}, {"caps", QJsonArray{}}});
    ASSERT_TRUE(teacher.waitFor("watching"));
    ASSERT_TRUE(student.waitFor("watching"));
    EXPECT_EQ(teacher.last("watching").value("session_id"), "s2");

    teacher.send({{"type", "ping"}});
    ASSERT_TRUE(teacher.waitFor("pong"));
    EXPECT_EQ(teacher.last("pong").value("bus_ok"), true);

    // Versions count up per session: roster.changed gets 1 and lobby.changed gets 2; s3 has its
    // own counter, so the s2 chat notice below gets 3.
    EXPECT_EQ(server.notify("s2", {{"type", "roster.changed"}}), 1);
    EXPECT_EQ(server.notify("s2", {{"type", "lobby.changed"}}), 2);
    server.notify("s3", {{"type", "roster.changed"}});
    // The notice has a "seq" but no "version", so it is still numbered: it becomes version 3, as
    // the student's chat.posted shows.
    server.notify("s2", {{"type", "chat.message"}, {"seq", 1}, {"message", QJsonObject{{"id", "m1"}}}});
    // Frames on one connection arrive in order, so once the last notice arrives the earlier ones
    // are there too.
    ASSERT_TRUE(teacher.waitFor("chat.message"));
    ASSERT_TRUE(student.waitFor("chat.posted"));
    EXPECT_EQ(teacher.last("lobby.changed").value("version"), 2);
    EXPECT_EQ(teacher.count("roster.changed"), 1); // s3 is not watched
    EXPECT_EQ(teacher.last("chat.message").value("message").toObject().value("id"), "m1");
    // The teacher watches with the chat.message capability and gets the full message; the student,
    // without it, gets only a chat.posted with no content.
    EXPECT_FALSE(student.last("chat.posted").contains("message")); // no capability, no content
    EXPECT_EQ(student.last("chat.posted").value("version"), 3);

    student.send({{"type", "unwatch"}, {"session_id", "s2"}});
    // There is no reply to unwatch, so the pong to a later ping shows the unwatch was handled
    // before watchers() is read.
    student.send({{"type", "ping"}});
    ASSERT_TRUE(student.waitFor("pong"));
    EXPECT_EQ(server.watchers("s2"), QStringList{"t1"});
}

TEST_F(RtServerTest, AnswersBadFramesWithErrors) {
    Peer peer;
    connectPeer(peer, "student-token");
    peer.ws.sendTextMessage("not json");
    peer.send({{"type", "dance"}});
    peer.send({{"type", "watch"}});
    peer.send({{"type", "watch"}, {"session_id", "forbidden"}});
    // Each bad frame gets its own error, in order: unparseable text, an unknown type, a watch
    // without session_id, and a watch that mayWatch refuses.
    ASSERT_TRUE(peer.waitFor("error", 4));
    QStringList codes;
    for (const QJsonObject& f : peer.frames)
        if (f.value("type") == "error") codes << f.value("code").toString();
    EXPECT_EQ(codes, (QStringList{"BAD_FRAME", "UNKNOWN_TYPE", "BAD_FRAME", "FORBIDDEN"}));
    EXPECT_TRUE(server.watchers("forbidden").isEmpty());
}

TEST_F(RtServerTest, ClosesASilentHostConnection) {
    Peer host, student;
    connectPeer(host, "teacher-token");
    connectPeer(student, "student-token");
    host.send({{"type", "watch"}, {"session_id", "s1"}});
    student.send({{"type", "watch"}, {"session_id", "s1"}});
    ASSERT_TRUE(host.waitFor("watching"));
    ASSERT_TRUE(student.waitFor("watching"));

    // Frames keep it alive.
    time.advance(4'000);
    host.send({{"type", "ping"}});
    ASSERT_TRUE(host.waitFor("pong"));
    time.advance(4'000);
    EXPECT_FALSE(host.closed);

    time.advance(1'000);
    ASSERT_TRUE(host.waitClosed());
    EXPECT_EQ(host.code, kCloseHostSilent);
    // hostLost fires once, for t1 watching s1.
    EXPECT_EQ(hostLost, QStringList{"t1@s1"});
    time.advance(60'000);
    EXPECT_FALSE(student.closed); // only hosts are held to the silence rule
}

TEST_F(RtServerTest, RevocationClosesTheAccountsConnectionsWith4401) {
    Peer a, b;
    connectPeer(a, "teacher-token");
    connectPeer(b, "student-token");
    // The reason is passed in upper case and sent in lower case after "SESSION_REVOKED:".
    server.revokeAccount("t1", "PASSWORD_RESET");
    ASSERT_TRUE(a.waitClosed());
    EXPECT_EQ(a.code, 4401);
    EXPECT_EQ(a.reason, "SESSION_REVOKED:password_reset");
    EXPECT_FALSE(b.closed);
}

TEST_F(RtServerTest, TestControl) {
    RtTestControl& control = server.testControl();
    Peer peer;
    connectPeer(peer, "student-token");
    peer.send({{"type", "watch"}, {"session_id", "s9"}});
    ASSERT_TRUE(peer.waitFor("watching"));

    control.setBusHealthy(false);
    // Changing the bus health pushes a second bus.status to open connections.
    ASSERT_TRUE(peer.waitFor("bus.status", 2));
    EXPECT_EQ(peer.last("bus.status").value("ok"), false);

    // This is the first notice for s9, so it is numbered 1.
    EXPECT_EQ(control.inject("s9", {{"type", "session.changed"}, {"parts", QJsonArray{"board"}}}), 1);
    control.injectToAccount("st1", {{"type", "session.revoked"}, {"reason", "locked"}});
    control.injectRaw("{broken");
    ASSERT_TRUE(peer.waitFor("session.revoked"));

    // The clock moves 1500 ms after the first log entry, so the close entry's timestamp can be
    // checked against it.
    time.advance(1'500);
    control.closeAll(4000, "test");
    ASSERT_TRUE(peer.waitClosed());
    EXPECT_EQ(peer.code, 4000);
    EXPECT_EQ(peer.reason, "test");

    // While refusing, even a valid token is closed with 4503; after the full 10000 ms a new peer
    // connects normally.
    control.refuseConnectionsFor(10'000);
    Peer refused;
    refused.open(http.serverPort(), {"bearer.student-token", "velinora.rt.v1"});
    ASSERT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.code, kCloseTryLater);
    time.advance(10'000);
    Peer later;
    connectPeer(later, "student-token");

    // Only frames received from clients are listed; server sends and injected frames are not, and
    // this peer sent only one watch.
    EXPECT_EQ(control.receivedTypes(), (QStringList{"watch"}));
    const auto& log = control.log();
    const auto closeEntry = std::find_if(log.begin(), log.end(), [](const FrameLogEntry& e) {
        return e.kind == FrameLogEntry::Kind::Close && e.code == 4000;
    });
    ASSERT_NE(closeEntry, log.end());
    EXPECT_TRUE(closeEntry->byServer);
    EXPECT_EQ(closeEntry->atMs - log.front().atMs, 1'500);
    EXPECT_EQ(closeEntry->accountId, "st1");
}

TEST_F(RtServerTest, DroppingEveryConnectionLeavesNoneBehind) {
    Peer peer;
    connectPeer(peer, "student-token");
    // dropAll skips the closing handshake, but the peer still sees a disconnect and the server
    // keeps no connection.
    server.testControl().dropAll();
    ASSERT_TRUE(peer.waitClosed());
    EXPECT_EQ(server.connectionCount(), 0);
}

} // namespace
} // namespace vl::rt::server
