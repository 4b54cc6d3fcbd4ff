/*
 * Runs a DevServer on port 0 against a fake clock and talks to it over a real socket, reading the
 * bound port back with port(). Each test sends raw HTTP bytes through the fixture and checks
 * status, JSON body and headers of the single response. graphql builds a POST to /edu/graphql with
 * a computed Content-Length, optional extra header lines and a default raisedHands query. The last
 * two tests open real QWebSocket connections and wait for an error or a disconnect.
 */
#include "devserver/dev_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"
#include "devserver/request_id.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <gtest/gtest.h>

using vl::devserver::DevServer;
using vl::devserver::DevServerOptions;
using vl::testing::RawHttpClient;
using vl::testing::RawHttpResponse;

namespace {

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // start must succeed before connecting, because the client dials server.port(); the error
        // string explains a failed start.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ASSERT_TRUE(client.connectTo(server.port()));
    }

    RawHttpResponse exchange(const QByteArray& raw) {
        client.send(raw);
        auto r = client.readResponse();
        // A missing response fails the test but still returns an empty RawHttpResponse, so the
        // caller's checks fail on its fields and do not crash.
        EXPECT_TRUE(r);
        return r.value_or(RawHttpResponse{});
    }

    // Content-Length is counted from the body, so callers may pass bodies of any size; each extra
    // header line must end in \r\n, since the blank line that ends the headers is appended here.
    static QByteArray graphql(const QByteArray& extra, const QByteArray& body = R"({"query":"{ raisedHands(sessionId: \"s1\") { __typename } }"})") {
        return "POST /edu/graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
    }

    vl::testing::FakeTime time;
    // time is declared before server and members are built in declaration order, so the fake clock
    // exists when the server receives it and its clock.
    DevServer server{DevServerOptions{.port = 0}, time, time.clock()};
    RawHttpClient client;
};

// Reads the first element of the body's "errors" array as an object, for checking its extensions.
QJsonObject firstError(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object().value("errors").toArray().first().toObject();
}

TEST_F(DevServerTest, HealthzAnswersOk) {
    const auto r = exchange("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ok":true,"version":"1.0.0"})");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
}

TEST_F(DevServerTest, GraphqlRefusesRequestsWithoutTheCrossSiteGuard) {
    struct Case {
        QByteArray header;
        int status;
        QString code;
    };
    // A missing guard and the XMLHttpRequest value both get 403 FORBIDDEN; the velinora value
    // passes in either header-name case and then reaches the query, which answers 200 with an
    // UNAVAILABLE error; data is null in all four cases.
    const Case cases[] = {
        {"", 403, "FORBIDDEN"},
        {"X-Requested-With: XMLHttpRequest\r\n", 403, "FORBIDDEN"},
        {"X-Requested-With: velinora\r\n", 200, "UNAVAILABLE"},
        {"x-requested-with: velinora\r\n", 200, "UNAVAILABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const auto r = exchange(graphql(c.header));
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(QJsonDocument::fromJson(r.body).object().value("data").isNull());
        EXPECT_EQ(firstError(r.body).value("extensions").toObject().value("code").toString(), c.code);
    }
}

TEST_F(DevServerTest, GraphqlBodiesOverOneMebibyteGet413) {
    const QByteArray guard = "X-Requested-With: velinora\r\n";
    // A body of exactly 1 MiB is read (and refused as malformed JSON, not as too large).
    const auto atLimit = exchange(graphql(guard, QByteArray(1024 * 1024, ' ')));
    EXPECT_EQ(atLimit.status, 400);
    // One byte past 1 MiB gets 413 without the JSON being parsed, and the response still echoes
    // the request's valid id.
    const auto over = exchange(graphql(guard + "X-Request-ID: w-oversized-1\r\n", QByteArray(1024 * 1024 + 1, ' ')));
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.headers.value("x-request-id"), "w-oversized-1");
}

TEST_F(DevServerTest, EchoesAValidRequestIdAndReplacesAnInvalidOne) {
    const QByteArray guard = "X-Requested-With: velinora\r\n";
    // An id of this shape is echoed unchanged; "short" is replaced by a newly made id that
    // isValidRequestId accepts.
    const auto kept = exchange(graphql(guard + "X-Request-ID: w-0123456789abcdef0123456789abcdef\r\n"));
    EXPECT_EQ(kept.headers.value("x-request-id"), "w-0123456789abcdef0123456789abcdef");

    const auto replaced = exchange(graphql(guard + "X-Request-ID: short\r\n"));
    const QByteArray fresh = replaced.headers.value("x-request-id");
    EXPECT_NE(fresh, "short");
    EXPECT_TRUE(vl::devserver::isValidRequestId(fresh));

    // A request without any id, here an unknown path answered 404, also gets a generated valid id.
    const auto missing = exchange("GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(vl::devserver::isValidRequestId(missing.headers.value("x-request-id")));
}

TEST_F(DevServerTest, CollaborationChannelRefusesCleanlyForNow) {
    for (const char* path : {"/edu/collab"}) {
        SCOPED_TRACE(path);
        // A raw upgrade request gets an HTTP 503 whose JSON error object repeats the status; the
        // QWebSocket attempt below must then end in an error signal.
        const auto r = exchange(QByteArray("GET ") + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        EXPECT_EQ(r.status, 503);
        EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("error").toObject().value("status").toInt(), 503);

        QWebSocket ws;
        bool failed = false;
        QObject::connect(&ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { failed = true; });
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path))));
        EXPECT_TRUE(RawHttpClient::waitUntil([&] { return failed; }));
    }
}

TEST_F(DevServerTest, ControlChannelClosesAnUnknownTokenWith4401) {
    QWebSocket ws;
    QWebSocketHandshakeOptions options;
    // The token travels as a "bearer." subprotocol next to the protocol name; for an unknown token
    // the server closes the socket with code 4401, read once disconnected fires.
    options.setSubprotocols({QStringLiteral("bearer.nosuchtoken"), QStringLiteral("velinora.rt.v1")});
    bool closed = false;
    QObject::connect(&ws, &QWebSocket::disconnected, [&] { closed = true; });
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(server.port())), options);
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return closed; }));
    EXPECT_EQ(int(ws.closeCode()), 4401);
}

} // namespace
