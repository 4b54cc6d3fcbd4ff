// The control channel's test controls in process: real sockets, injected time.
#include "devserver/control/rt_control.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/domain/secret_tokens.h"
#include "devserver/rt/rt_server.h"
#include "devserver/rt/rt_server_test_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace vl::devserver {
namespace {

using vl::testing::RawHttpClient;

// A 64-byte secret that DevControl is built with; call() sends it on every control request.
const QByteArray kSecret(64, 'c');

// A peer of the live channel that opens with a token and waits for the first bus.status or the close.
struct Peer : rt::server::testing::RtPeer {
    // Opens a connection with a token and reports whether it was closed or saw a bus.status in
    // time. A refused peer thus still returns from open.
    bool open(quint16 port, const QString& token) {
        openWithToken(port, token);
        return RawHttpClient::waitUntil([&] { return closed || count("bus.status") > 0; });
    }
};

// Runs one HTTP server carrying the control routes and the live channel, on a loopback port with
// fake time. Two accounts, acc-huong and acc-minh, are in school "demo".
class RtControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.addSchool(dev::School{"demo", "Demo", {}, {}, {}}));
        for (const char* name : {"huong", "minh"}) {
            dev::Account account;
            account.id = QStringLiteral("acc-%1").arg(name);
            account.schoolCode = "demo";
            account.username = name;
            account.fullName = name;
            ASSERT_TRUE(store.addAccount(account));
        }
        // Routes are added before listen, so the first request already finds them.
        control.install(http);
        rt.mount(http);
        installRtControl(control, http, rt);
        // Port 0 lets the system pick a free port, read back through serverPort().
        ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(client.connectTo(http.serverPort()));
    }

    // Only the tokens "tok-huong" and "tok-minh" authenticate, each to its own account; any other
    // token is refused.
    static rt::server::RtServerHooks rtHooks() {
        rt::server::RtServerHooks h;
        h.authenticate = [](const QString& token) -> std::optional<rt::server::AccountInfo> {
            if (token == "tok-huong") return rt::server::AccountInfo{"acc-huong", "k1"};
            if (token == "tok-minh") return rt::server::AccountInfo{"acc-minh", "k2"};
            return std::nullopt;
        };
        return h;
    }

    ControlHooks controlHooks() {
        ControlHooks h;
        // Gives the control routes this fixture's store, so usernames resolve against the two
        // accounts added in SetUp.
        h.store = [this]() -> dev::SchoolStore& { return store; };
        return h;
    }

    // Writes the HTTP request by hand, so a test can leave out the secret header or send a wrong
    // one. Content-Length comes from the body's size.
    vl::testing::RawHttpResponse raw(const QByteArray& method, const QByteArray& name, const QByteArray& body,
                                     const QByteArray& headers) {
        client.send(method + " /edu/_control/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body);
        const auto r = client.readResponse();
        EXPECT_TRUE(r) << name.toStdString();
        // When no answer was read, the failure is already recorded above and an empty response is
        // returned so the caller can go on.
        return r.value_or(vl::testing::RawHttpResponse{});
    }
    // A control request with the secret; expects `status` and returns the answer's JSON.
    QJsonObject call(const QByteArray& method, const QByteArray& name, const QJsonObject& body = {}, int status = 200) {
        // GET requests carry no body; others send the JSON body in compact form.
        const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        const auto r = raw(method, name, payload, "X-Control-Secret: " + kSecret + "\r\n");
        EXPECT_EQ(r.status, status) << name.toStdString() << " " << r.body.toStdString();
        return QJsonDocument::fromJson(r.body).object();
    }
    QStringList frameKinds(const QJsonArray& frames) const {
        QStringList kinds;
        for (const QJsonValue& f : frames) kinds << f.toObject().value("kind").toString();
        return kinds;
    }

    // Members are built in the order declared. time and clock come before the servers and control
    // that take them, and store comes before control, whose hooks hand it out.
    vl::testing::FakeTime time;
    ServerClock clock{time.clock()};
    dev::SchoolStore store;
    DevControl control{kSecret, clock, time, controlHooks()};
    HttpServer http{{}, time, clock};
    rt::server::RtServer rt{rtHooks(), time, clock};
    RawHttpClient client;
};

// Each rt route must answer 403 both without the secret header and with a wrong one, and must
// change nothing.
TEST_F(RtControlTest, EveryRtControlNeedsTheSecret) {
    Peer huong;
    ASSERT_TRUE(huong.open(http.serverPort(), "tok-huong"));
    struct Route {
        QByteArray method;
        QByteArray name;
        QByteArray body;
    };
    const Route routes[] = {
        {"POST", "rt/notice", R"({"sessionId":"s1","notice":{"type":"roster.changed"}})"},
        {"POST", "rt/notice-account", R"({"accountId":"acc-huong","notice":{"type":"admitted"}})"},
        {"POST", "rt/bus", R"({"healthy":false})"},
        {"POST", "rt/refuse", R"({"ms":60000})"},
        {"POST", "rt/close", R"({"code":4000})"},
        {"GET", "rt/status", ""},
        {"GET", "rt/frames", ""},
        {"POST", "rt/frames/clear", ""},
    };
    // The same length as the real secret, so only its content differs.
    const QByteArray wrong = "X-Control-Secret: " + QByteArray(64, 'd') + "\r\n";
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(raw(r.method, r.name, r.body, "").status, 403);
        EXPECT_EQ(raw(r.method, r.name, r.body, wrong).status, 403);
    }
    // Nothing was done on the refused requests.
    EXPECT_TRUE(rt.busHealthy());
    EXPECT_EQ(rt.testControl().refusingForMs(), 0);
    // Frames from huong's connection remain because the refused rt/frames/clear did nothing.
    EXPECT_FALSE(rt.testControl().log().empty());
    // The refused rt/close left huong's connection open.
    EXPECT_EQ(rt.connectionCount(), 1);
    EXPECT_EQ(huong.count("roster.changed") + huong.count("admitted"), 0);
    EXPECT_FALSE(huong.closed);
}

// rt/notice reaches only connections watching the session, and rt/notice-account reaches only one
// account. The session's version grows with each notice that carries its session_id.
TEST_F(RtControlTest, NoticesReachTheSessionsWatchersOrOneAccount) {
    Peer huong, minh;
    ASSERT_TRUE(huong.open(http.serverPort(), "tok-huong"));
    ASSERT_TRUE(minh.open(http.serverPort(), "tok-minh"));
    // Only huong watches s1, so minh never receives the roster.changed notice.
    huong.send({{"type", "watch"}, {"session_id", "s1"}});
    ASSERT_TRUE(huong.waitFor("watching"));

    const QJsonObject posted =
        call("POST", "rt/notice", {{"sessionId", "s1"}, {"notice", QJsonObject{{"type", "roster.changed"}}}});
    EXPECT_EQ(posted.value("version").toDouble(), 1.0);
    ASSERT_TRUE(huong.waitFor("roster.changed"));
    EXPECT_EQ(huong.last("roster.changed").value("session_id").toString(), "s1");
    // The first notice of s1 is given version 1, the same value rt/notice answered with.
    EXPECT_EQ(huong.last("roster.changed").value("version").toDouble(), 1.0);

    const QJsonObject admitted{{"type", "admitted"}, {"session_id", "s1"}, {"entry_id", "e1"}};
    EXPECT_EQ(call("POST", "rt/notice-account", {{"username", "minh"}, {"notice", admitted}}).value("accountId"),
              "acc-minh");
    ASSERT_TRUE(minh.waitFor("admitted"));
    // The admitted notice carries session_id s1, so it takes the session's next version, 2.
    EXPECT_EQ(minh.last("admitted").value("version").toDouble(), 2.0);
    call("POST", "rt/notice-account", {{"accountId", "acc-huong"}, {"notice", QJsonObject{{"type", "pong"}}}});
    ASSERT_TRUE(huong.waitFor("pong"));
    EXPECT_EQ(huong.count("admitted"), 0);
    EXPECT_EQ(minh.count("roster.changed"), 0);

    struct Bad {
        QByteArray name;
        QJsonObject body;
        int status;
    };
    const QJsonObject notice{{"type", "roster.changed"}};
    // In order: no sessionId, a notice that is a string, a notice with no type, notice-account
    // naming nobody, an unknown username (404), both names given, and a numeric accountId.
    const Bad bad[] = {
        {"rt/notice", {{"notice", notice}}, 400},
        {"rt/notice", {{"sessionId", "s1"}, {"notice", "roster.changed"}}, 400},
        {"rt/notice", {{"sessionId", "s1"}, {"notice", QJsonObject{{"session_id", "s1"}}}}, 400},
        {"rt/notice-account", {{"notice", notice}}, 400},
        {"rt/notice-account", {{"username", "nobody"}, {"notice", notice}}, 404},
        {"rt/notice-account", {{"username", "minh"}, {"accountId", "acc-minh"}, {"notice", notice}}, 400},
        {"rt/notice-account", {{"accountId", 7}, {"notice", notice}}, 400},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(QJsonDocument(b.body).toJson(QJsonDocument::Compact).toStdString());
        call("POST", b.name, b.body, b.status);
    }
    // None of the refused requests moved the session's version past 2.
    EXPECT_EQ(rt.version("s1"), 2.0);
}

TEST_F(RtControlTest, BusHealthAndARefusalForAWhile) {
    Peer huong;
    ASSERT_TRUE(huong.open(http.serverPort(), "tok-huong"));
    EXPECT_EQ(call("POST", "rt/bus", {{"healthy", false}}).value("healthy"), false);
    // The count of 2 means a second bus.status arrived, pushed by the health change, after the one
    // received on open.
    ASSERT_TRUE(huong.waitFor("bus.status", 2));
    EXPECT_EQ(huong.last("bus.status").value("ok"), false);
    EXPECT_EQ(call("GET", "rt/status").value("busHealthy"), false);
    call("POST", "rt/bus", {{"healthy", "no"}}, 400);

    // The answer echoes the refusal time because the fake clock has not moved yet.
    EXPECT_EQ(call("POST", "rt/refuse", {{"ms", 1000}}).value("refusingForMs").toInteger(), 1000);
    Peer refused;
    // open returns when the refused peer is closed; waitClosed then confirms it and the code is
    // checked.
    refused.open(http.serverPort(), "tok-minh");
    ASSERT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.code, rt::server::kCloseTryLater);
    // Advancing fake time by the full 1000 ms ends the refusal, so the next connection stays open.
    time.advance(1000);
    Peer later;
    ASSERT_TRUE(later.open(http.serverPort(), "tok-minh"));
    EXPECT_FALSE(later.closed);

    // -1 is below the minimum, 1.5 is not whole, "soon" is not a number, and an empty body has no
    // "ms".
    const QJsonObject badMs[] = {{{"ms", -1}}, {{"ms", 1.5}}, {{"ms", "soon"}}, {}};
    for (const QJsonObject& body : badMs) call("POST", "rt/refuse", body, 400);

    // Reset puts the bus back, ends a refusal and clears the frames.
    call("POST", "rt/refuse", {{"ms", 60'000}});
    call("POST", "reset");
    const QJsonObject status = call("GET", "rt/status");
    EXPECT_EQ(status.value("busHealthy"), true);
    EXPECT_EQ(status.value("refusingForMs").toInteger(), 0);
    // Reset ended the refusal but closed nothing, so huong and later are still connected.
    EXPECT_EQ(status.value("connections").toInt(), 2);
    EXPECT_TRUE(call("GET", "rt/frames").value("frames").toArray().isEmpty());
}

// rt/close with a username closes only that account's connections. With no account it closes every
// one left, using any code a server may send and the reason given.
TEST_F(RtControlTest, ClosesEveryConnectionOrOneAccountsWithAnyCode) {
    Peer huong, minh;
    ASSERT_TRUE(huong.open(http.serverPort(), "tok-huong"));
    ASSERT_TRUE(minh.open(http.serverPort(), "tok-minh"));

    EXPECT_EQ(call("POST", "rt/close", {{"code", 4000}, {"reason", "test drop"}, {"username", "minh"}})
                  .value("closed")
                  .toInt(),
              1);
    ASSERT_TRUE(minh.waitClosed());
    EXPECT_EQ(minh.code, 4000);
    EXPECT_EQ(minh.reason, "test drop");
    EXPECT_FALSE(huong.closed);

    struct Bad {
        QJsonObject body;
        int status;
    };
    // 1005 and 1006 fall between the sendable ranges, and 999 and 5000 lie outside them. "4000" is
    // text, not a number. 124 bytes of reason is one over the limit, and a numeric reason is
    // refused. An unknown username answers 404.
    const Bad bad[] = {
        {{{"code", 1005}}, 400},
        {{{"code", 1006}}, 400},
        {{{"code", 999}}, 400},
        {{{"code", 5000}}, 400},
        {{{"code", "4000"}}, 400},
        {{{"code", 4000}, {"reason", QString(124, 'x')}}, 400},
        {{{"code", 4000}, {"reason", 5}}, 400},
        {{{"code", 4000}, {"username", "nobody"}}, 404},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(QJsonDocument(b.body).toJson(QJsonDocument::Compact).toStdString());
        call("POST", "rt/close", b.body, b.status);
    }
    // None of the refused requests closed anything.
    EXPECT_FALSE(huong.closed);

    // No account named, so every connection closes; only huong is left, hence 1.
    EXPECT_EQ(call("POST", "rt/close", {{"code", 4401}, {"reason", "SESSION_EXPIRED"}}).value("closed").toInt(), 1);
    ASSERT_TRUE(huong.waitClosed());
    EXPECT_EQ(huong.code, 4401);
    EXPECT_EQ(huong.reason, "SESSION_EXPIRED");
}

// The frame log records each frame with the server's monotonic time. "after" limits a read to
// newer frames, and clearing empties the log while sequence numbers keep counting.
TEST_F(RtControlTest, FramesWithTheirTimesAfterASequenceNumberAndCleared) {
    Peer huong;
    ASSERT_TRUE(huong.open(http.serverPort(), "tok-huong"));
    // The fake clock moves 250 ms between the open and the ping, and the atMs difference below
    // must show exactly that.
    time.advance(250);
    huong.send({{"type", "ping"}});
    ASSERT_TRUE(huong.waitFor("pong"));

    const QJsonObject all = call("GET", "rt/frames");
    const QJsonArray frames = all.value("frames").toArray();
    // An open, one frame out, then the ping in and the pong out.
    EXPECT_EQ(frameKinds(frames), (QStringList{"open", "out", "in", "out"}));
    EXPECT_EQ(frames[2].toObject().value("text").toString(), R"({"type":"ping"})");
    EXPECT_EQ(frames[2].toObject().value("accountId").toString(), "acc-huong");
    EXPECT_EQ(frames[2].toObject().value("atMs").toInteger() - frames[0].toObject().value("atMs").toInteger(), 250);
    EXPECT_EQ(all.value("connections").toInt(), 1);
    const qint64 lastSeq = all.value("lastSeq").toInteger();
    // lastSeq equals the sequence number of the newest frame.
    EXPECT_EQ(frames.last().toObject().value("seq").toInteger(), lastSeq);

    huong.send({{"type", "bye"}});
    // The peer closes with code 1000 and reason "bye"; the close frame logs the reason as its text
    // and byServer as false.
    huong.ws.close(QWebSocketProtocol::CloseCodeNormal, "bye");
    // Waiting for no connections ensures the close frame is logged before the read.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return rt.connectionCount() == 0; }));
    const QJsonArray newer = call("GET", "rt/frames?after=" + QByteArray::number(lastSeq)).value("frames").toArray();
    EXPECT_EQ(frameKinds(newer), (QStringList{"in", "close"}));
    const QJsonObject close = newer.last().toObject();
    EXPECT_EQ(close.value("code").toInt(), 1000);
    EXPECT_EQ(close.value("text").toString(), "bye");
    EXPECT_EQ(close.value("byServer"), false);

    call("POST", "rt/frames/clear");
    const QJsonObject cleared = call("GET", "rt/frames");
    EXPECT_TRUE(cleared.value("frames").toArray().isEmpty());
    // Clearing emptied the log, but lastSeq still counts the two frames logged since, so numbering
    // does not restart.
    EXPECT_EQ(cleared.value("lastSeq").toInteger(), lastSeq + 2);
}

} // namespace
} // namespace vl::devserver
