/*
 * Drives an HttpServer through a raw TCP client on the same thread, sending hand-built request
 * bytes and checking the parsed responses. Before each test the fixture registers plain, delayed,
 * never-answered, prefix and size-limited routes, listens on a free loopback port and connects the
 * client. The tests cover keep-alive, pipelining order, the error answers (400, 404, 405, 413,
 * 500), HEAD, 100-continue, the response filter and idle timeouts, which FakeTime drives. The
 * WebSocket fixture builds on the same setup and adds upgrade routes: an echoing one, one that
 * drops its socket and one behind a gate.
 */
#include "common/http/http_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"

#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>

using vl::HttpRequest;
using vl::HttpResponder;
using vl::HttpResponse;
using vl::HttpServer;
using vl::testing::RawHttpClient;

namespace {

// Builds a GET with no body; `extra` must be whole header lines, each ending in CRLF, because the
// blank line that ends the head is appended after it.
QByteArray get(const QByteArray& path, const QByteArray& extra = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Content-Length is the body's byte count, so post("/echo", "second") declares 6 and the server
// reads exactly those bytes after the head.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extra = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extra + "\r\n" + body;
}

// A well-formed upgrade with a 24-character base64 key and version 13, so it passes the handshake
// check and reaches routing.
QByteArray upgrade(const QByteArray& path) {
    return "GET " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// Error answers carry a JSON object; an unparsable body yields an empty object, so the lookups
// give default values instead of failing.
QJsonObject jsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Echoes the raw query text, so "/hello?who=me" answers "hello who=me" (12 bytes) and
        // "/hello" answers "hello " with a trailing space.
        server.route("GET", "/hello", [](const HttpRequest& r, HttpResponder& out) {
            out.send(HttpResponse::text(200, "hello " + r.query));
        });
        // Counts calls so tests can prove that a refused or queued request never reached the
        // handler; the route's own 16-byte limit means a Content-Length of 17 is refused with 413.
        server.route("POST", "/echo", [this](const HttpRequest& r, HttpResponder& out) {
            ++echoCalls;
            out.send(HttpResponse::text(200, r.body));
        }, {.maxBodyBytes = 16});
        // Stores a copy of the responder without answering, so the request stays open until a test
        // calls send on it, and later requests on the connection wait behind it.
        server.route("GET", "/later", [this](const HttpRequest&, HttpResponder& out) { later.push_back(out); });
        // Returns without answering; the server then answers 500 once the responder is dropped.
        server.route("GET", "/forgotten", [](const HttpRequest&, HttpResponder&) {});
        // Matches any GET path starting with "/files/" and answers with the full path, not the
        // remainder.
        server.routePrefix("GET", "/files/", [](const HttpRequest& r, HttpResponder& out) {
            out.send(HttpResponse::text(200, r.path));
        });
        // Port 0 lets the system pick a free port, read back through serverPort().
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(client.connectTo(server.serverPort()));
    }

    vl::testing::FakeTime time; // idle timeouts fire only when the test advances it
    // FakeTime serves as both timer source and clock, so the Date header and the 30,000 ms idle
    // limit follow the fake time, not the wall clock.
    HttpServer server{{.idleTimeoutMs = 30'000}, time, time.clock()};
    RawHttpClient client;
    // Responders held by /later; the copies stay usable after the handler returns.
    std::vector<HttpResponder> later;
    int echoCalls = 0;
};

TEST_F(HttpServerTest, AnswersASimpleGetWithDateAndLength) {
    client.send(get("/hello?who=me"));
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello who=me");
    EXPECT_EQ(r->headers.value("content-length"), "12");
    // The Date header comes from the fake clock, so its exact value is known in advance.
    EXPECT_EQ(r->headers.value("date"), vl::httpDate(time.clock().wallMs()));
    // HTTP/1.1 keeps the connection by default, so no Connection header is sent.
    EXPECT_FALSE(r->headers.contains("connection"));
}

TEST_F(HttpServerTest, KeepsTheConnectionForFurtherRequests) {
    client.send(get("/hello?n=1"));
    const auto first = client.readResponse();
    client.send(post("/echo", "second"));
    const auto second = client.readResponse();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, "hello n=1");
    EXPECT_EQ(second->body, "second");
    // Both answers came over one socket, which is still connected.
    EXPECT_TRUE(client.isOpen());
}

TEST_F(HttpServerTest, AnswersPipelinedRequestsInOrderEvenWhenOneIsAnsweredLater) {
    // Four requests in one write; the server has to hold back replies so that they leave in
    // request order.
    client.send(get("/hello?n=1") + get("/later") + post("/echo", "three") + get("/files/x/y"));
    const auto first = client.readResponse();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "hello n=1");
    // Waiting for the /later handler proves that the server has parsed and dispatched the second
    // request.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return later.size() == 1; }));
    EXPECT_EQ(echoCalls, 0); // the third request waits for the second's answer

    // Answering the held request releases the queue: the third and fourth requests are dispatched
    // and answered only after this.
    later.front().send(HttpResponse::text(202, "two"));
    const auto second = client.readResponse();
    const auto third = client.readResponse();
    const auto fourth = client.readResponse();
    ASSERT_TRUE(second && third && fourth);
    EXPECT_EQ(second->status, 202);
    EXPECT_EQ(second->body, "two");
    EXPECT_EQ(third->body, "three");
    EXPECT_EQ(fourth->body, "/files/x/y");
}

TEST_F(HttpServerTest, AnswersAResponderDroppedWithoutAnAnswerWith500) {
    client.send(get("/forgotten") + get("/hello"));
    const auto dropped = client.readResponse();
    const auto next = client.readResponse();
    ASSERT_TRUE(dropped && next);
    // The forgotten handler's responder is destroyed unanswered, so the server substitutes 500 and
    // the connection stays usable for the next request.
    EXPECT_EQ(dropped->status, 500);
    EXPECT_EQ(next->status, 200);
}

TEST_F(HttpServerTest, AnswerAfterTheClientLeftGoesNowhere) {
    client.send(get("/later"));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return later.size() == 1; }));
    // abort() drops the connection at once, without a graceful close.
    client.socket().abort();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return !later.front().isConnected(); }));
    later.front().send(HttpResponse::text(200, "late")); // must not crash
    // The responder still records that it answered, even though the bytes had nowhere to go.
    EXPECT_TRUE(later.front().hasAnswered());
}

TEST_F(HttpServerTest, RefusesAnOversizedBodyBeforeItIsSent) {
    // Only the head is sent: 17 exceeds the route's 16-byte limit, so the server must refuse on
    // Content-Length alone.
    client.send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 17\r\n\r\n");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(r->headers.value("connection"), "close");
    EXPECT_EQ(jsonOf(r->body).value("error").toObject().value("status").toInt(), 413);
    // The refused body is read and dropped, then the connection ends.
    client.send(QByteArray(17, 'x'));
    // The server closes after draining the refused body.
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(echoCalls, 0);
}

TEST_F(HttpServerTest, DefaultBodyLimitAppliesToRoutesWithoutTheirOwn) {
    // A second server whose default limit of 4 bytes applies because /x sets no limit of its own;
    // "1234" fits and "12345" is one byte over.
    HttpServer small({.maxBodyBytes = 4}, time, time.clock());
    small.route("POST", "/x", [](const HttpRequest&, HttpResponder& out) { out.send(HttpResponse::text(200, "ok")); });
    ASSERT_TRUE(small.listen(QHostAddress::LocalHost, 0));
    RawHttpClient c;
    ASSERT_TRUE(c.connectTo(small.serverPort()));
    c.send(post("/x", "1234") + post("/x", "12345"));
    const auto ok = c.readResponse();
    const auto tooBig = c.readResponse();
    ASSERT_TRUE(ok && tooBig);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(tooBig->status, 413);
}

TEST_F(HttpServerTest, AnswersMalformedRequestsWith400AndCloses) {
    // The header line beginning with a space is a folded continuation, which the parser rejects as
    // malformed.
    client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Folded: a\r\n b\r\n\r\n");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->headers.value("connection"), "close");
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(HttpServerTest, UnknownPathIs404AndWrongMethodIs405) {
    // /hello has only a GET route, so DELETE gets 405 with Allow listing GET and HEAD, since HEAD
    // is served by the GET route.
    client.send(get("/nowhere") + "DELETE /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto missing = client.readResponse();
    const auto wrongMethod = client.readResponse();
    ASSERT_TRUE(missing && wrongMethod);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(jsonOf(missing->body).value("error").toObject().value("status").toInt(), 404);
    EXPECT_EQ(wrongMethod->status, 405);
    EXPECT_EQ(wrongMethod->headers.value("allow"), "GET, HEAD");
}

TEST_F(HttpServerTest, HonoursConnectionClose) {
    // The second request arrives in the same write but is never answered, because the server
    // closes after the first.
    client.send(get("/hello", "Connection: close\r\n") + get("/hello"));
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->headers.value("connection"), "close");
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(client.pending().isEmpty()); // the second request was never answered
}

TEST_F(HttpServerTest, Http10ClosesUnlessAskedToKeepAlive) {
    // HTTP/1.0 without Keep-Alive and without a Host header; the server answers and then closes.
    client.send("GET /hello HTTP/1.0\r\n\r\n");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->headers.value("connection"), "close");
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(HttpServerTest, HeadGetsTheGetHeadersWithoutTheBody) {
    client.send("HEAD /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get("/hello"));
    // readResponse(true) frames the response without a body, because a HEAD answer announces the
    // GET body's length (6 for "hello ") but carries none.
    const auto head = client.readResponse(true);
    const auto full = client.readResponse();
    ASSERT_TRUE(head && full);
    EXPECT_EQ(head->headers.value("content-length"), "6");
    EXPECT_TRUE(head->body.isEmpty());
    EXPECT_EQ(full->body, "hello ");
}

TEST_F(HttpServerTest, SendsContinueBeforeReadingAnExpectedBody) {
    // The body is held back until the interim 100 arrives; the server must send it before reading
    // the 4 body bytes.
    client.send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    const auto interim = client.readResponse();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    client.send("body");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "body");
}

TEST_F(HttpServerTest, ResponseFilterSeesHandlerAndServerAnswers) {
    // The filter runs on every answer, including the server's own 404 for /nowhere, and is given
    // the request head.
    server.setResponseFilter([](const vl::HttpRequestHead& request, HttpResponse& response) {
        response.headers.set("X-Seen", request.path);
    });
    client.send(get("/hello") + get("/nowhere"));
    const auto a = client.readResponse();
    const auto b = client.readResponse();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->headers.value("x-seen"), "/hello");
    EXPECT_EQ(b->headers.value("x-seen"), "/nowhere");
}

TEST_F(HttpServerTest, ClosesAConnectionThatStaysIdle) {
    client.send(get("/hello"));
    ASSERT_TRUE(client.readResponse());
    // One millisecond short of the 30,000 ms idle timeout, so the timer has not fired yet.
    time.advance(29'999);
    EXPECT_EQ(time.msToNextTimer(), 1);
    // Reaching exactly 30,000 ms of idleness fires the timer and closes the connection.
    time.advance(1);
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(HttpServerTest, BodyProgressKeepsASlowUploadAlive) {
    // 20 s pass idle before the request starts, leaving 10 s on the original timer.
    time.advance(20'000);
    client.send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n12345");
    // The first five body bytes restart the idle timer at a full 30,000 ms.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return time.msToNextTimer() == 30'000; }));
    // 40 s since connecting but only 20 s since the last progress, so the connection is still open
    // when the rest arrives.
    time.advance(20'000);
    client.send("67890");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "1234567890");
}

class HttpServerWebSocketTest : public HttpServerTest {
protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        // Takes ownership of the socket and reparents it to `sockets`, so it lives until the
        // fixture ends; each text message is echoed back with an "echo:" prefix.
        server.webSocketRoute("/ws", [this](std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
            handshakes.push_back(handshake);
            QWebSocket* ws = socket.release();
            ws->setParent(&sockets);
            QObject::connect(ws, &QWebSocket::textMessageReceived, ws,
                             [ws](const QString& text) { ws->sendTextMessage("echo:" + text); });
        });
        // The socket is destroyed on return, which closes the new WebSocket connection.
        server.webSocketRoute("/dropped", [](std::unique_ptr<QWebSocket>, const HttpRequest&) {});
        // Lets through only upgrades whose query says "key=open".
        server.webSocketRoute(
            "/gated", [this](std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
                handshakes.push_back(handshake);
                socket.release()->setParent(&sockets);
            },
            {}, [this](const HttpRequest& handshake) -> std::optional<HttpResponse> {
                // The gate runs before the 101 switch: returning nullopt lets the upgrade through,
                // and returning a response refuses it.
                ++gateCalls;
                if (handshake.query == "key=open") return std::nullopt;
                return HttpResponse::error(401, "not allowed");
            });
    }

    // Parent of the accepted WebSockets, so they are deleted together with the fixture.
    QObject sockets;
    std::vector<HttpRequest> handshakes;
    int gateCalls = 0;
};

TEST_F(HttpServerWebSocketTest, UpgradeReachesTheHandlerAndCarriesMessages) {
    QWebSocket ws;
    QStringList received;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& t) { received << t; });
    // The query and the custom header go into the handshake and must come back in the HttpRequest
    // given to the handler.
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?room=7").arg(server.serverPort())));
    request.setRawHeader("X-Velinora-Device", "device-1");
    ws.open(request);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }));
    ws.sendTextMessage("hi");
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.front(), "echo:hi");

    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0].path, "/ws");
    EXPECT_EQ(handshakes[0].query, "room=7");
    EXPECT_EQ(handshakes[0].headers.value("x-velinora-device"), "device-1");
    EXPECT_TRUE(handshakes[0].peerAddress.isLoopback());
}

TEST_F(HttpServerWebSocketTest, DroppingTheWebSocketClosesTheConnection) {
    QWebSocket ws;
    bool opened = false;
    QObject::connect(&ws, &QWebSocket::connected, [&] { opened = true; });
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/dropped").arg(server.serverPort())));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return opened && ws.state() == QAbstractSocket::UnconnectedState; }));
    // After the connection has opened, the client sees the handler's dropped socket as a close
    // with code GoingAway.
    EXPECT_EQ(ws.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
}

TEST_F(HttpServerWebSocketTest, UpgradeMayFollowPipelinedRequestsOnOneConnection) {
    // A plain request and an upgrade in one write: the 101 follows the first reply on the same
    // connection.
    client.send(get("/hello?n=1") + upgrade("/ws"));
    const auto plain = client.readResponse();
    const auto switched = client.readResponse();
    ASSERT_TRUE(plain && switched);
    EXPECT_EQ(plain->body, "hello n=1");
    EXPECT_EQ(switched->status, 101);
    // The accept value is derived from the fixed key in upgrade(), so it is a constant here.
    EXPECT_EQ(switched->headers.value("sec-websocket-accept"), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return handshakes.size() == 1; }));
}

TEST_F(HttpServerWebSocketTest, UpgradeWithoutAHandlerIsRefusedCleanly) {
    // No WebSocket route exists for this path, so the upgrade gets an ordinary JSON 404.
    client.send(upgrade("/elsewhere"));
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(jsonOf(r->body).value("error").toObject().value("status").toInt(), 404);

    QWebSocket ws;
    bool failed = false;
    // qOverload selects the error signal that takes a SocketError.
    QObject::connect(&ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { failed = true; });
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/elsewhere").arg(server.serverPort())));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return failed; }));
    EXPECT_NE(ws.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(handshakes.empty());
}

TEST_F(HttpServerWebSocketTest, BrokenHandshakeOnAWebSocketPathDoesNotReachTheHandler) {
    // The Sec-WebSocket-Key and version headers are missing, so the request is refused with 400
    // and closed before any handler runs.
    client.send("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(handshakes.empty());
}

TEST_F(HttpServerWebSocketTest, GateRefusesBeforeTheSwitchAndLetsTheRestThrough) {
    // The gate refuses any query other than "key=open" with 401, and the refused connection is
    // closed.
    client.send(upgrade("/gated?key=wrong"));
    const auto refused = client.readResponse();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(jsonOf(refused->body).value("error").toObject().value("message").toString(), "not allowed");
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(handshakes.empty());

    RawHttpClient second;
    ASSERT_TRUE(second.connectTo(server.serverPort()));
    second.send(upgrade("/gated?key=open"));
    const auto switched = second.readResponse();
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->status, 101);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return handshakes.size() == 1; }));
    // Two gate calls: one for the refused upgrade and one for the accepted one.
    EXPECT_EQ(gateCalls, 2);

    // A broken handshake is refused before the gate is asked.
    RawHttpClient third;
    ASSERT_TRUE(third.connectTo(server.serverPort()));
    // Same gated path with the open query but no key: the handshake check fails with 400 before
    // the gate, so gateCalls stays 2.
    third.send("GET /gated?key=open HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    const auto broken = third.readResponse();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 400);
    EXPECT_EQ(gateCalls, 2);
}

} // namespace
