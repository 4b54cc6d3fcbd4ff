// The GraphQL client over real sockets. Waits run the event loop until the answer is there;
// nothing sleeps.
#include "common/http/http_server.h"
#include "common/testing/qt_printers.h"
#include "tests/api/live_client.h"
#include "tests/support/dev_server_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using bridge::testing::settle;
using live::LiveClient;
using live::Results;
using live::headerOf;
using vl::testing::RawHttpClient;

// What a local server saw of one request.
struct Seen {
    QByteArray path;
    HttpHeaders headers;
    QJsonObject body;
};

// A loopback HTTP test server. Each POST under / is recorded and answered by the given function;
// each GET is recorded and gets a fixed data answer, which shows up in `seen` if a client ever
// sends one.
class LocalServer {
public:
    using Answer = std::function<HttpResponse(const HttpRequest&)>;
    explicit LocalServer(Answer answer) : answer_(std::move(answer)) {
        server.routePrefix("POST", "/", [this](const HttpRequest& request, HttpResponder& out) {
            // A body that is not a JSON object is recorded as an empty object.
            seen.push_back({request.path, request.headers, QJsonDocument::fromJson(request.body).object()});
            out.send(answer_(request));
        });
        server.routePrefix("GET", "/", [this](const HttpRequest& request, HttpResponder& out) {
            seen.push_back({request.path, request.headers, {}});
            out.send(HttpResponse::json(200, QJsonObject{{"data", QJsonObject{{"stolen", true}}}}));
        });
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    }
    QUrl url(const QByteArray& path = "/edu/graphql") const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QString::fromLatin1(path)));
    }
    HttpServer server;
    std::vector<Seen> seen;

private:
    Answer answer_;
};

// Adds two cookies, one scoped to this host and path, so a client keeping a cookie jar would send
// a Cookie header with the next request.
HttpResponse withCookie(HttpResponse response) {
    response.headers.add("Set-Cookie", "sid=abc123; Path=/; HttpOnly");
    response.headers.add("Set-Cookie", "school=demo; Domain=127.0.0.1; Path=/edu");
    return response;
}

TEST(ApiOverHttp, HundredRequestsCarryExactlyTheTableOfHeadersAndNeverACookie) {
    LocalServer server([](const HttpRequest&) {
        return withCookie(HttpResponse::json(200, QJsonObject{{"data", QJsonObject{{"me", QJsonValue::Null}}}}));
    });
    LiveClient live(server.url());
    Results results;
    // Four operations cycled by i % 4 across 100 calls, so each one is sent 25 times.
    const QStringList operations{"ClassroomMe", "ClassroomMyDay", "ClassroomSession", "ClassroomRoster"};
    for (int i = 0; i < 100; ++i)
        live.client->execute(operations[i % operations.size()], {{"n", i}}, results.done());
    settle(live.shell);
    ASSERT_TRUE(results.waitFor(100));
    ASSERT_EQ(server.seen.size(), 100u);

    // "w-" followed by 32 lowercase hex digits: the required form of each request id.
    static const QRegularExpression idForm("^w-[0-9a-f]{32}$");
    // Fields Qt adds for the connection itself; everything else must be ours.
    const QSet<QByteArray> transportFields{"host", "content-length", "connection", "accept-encoding", "accept-language",
                                           "user-agent"};
    const QSet<QByteArray> ourFields{"content-type", "accept", "x-requested-with", "x-request-id", "authorization",
                                     "x-velinora-device"};
    // Gathered into a set, so a count of 100 at the end proves that no id repeats.
    QSet<QByteArray> ids;
    for (const Seen& s : server.seen) {
        EXPECT_EQ(s.path, "/edu/graphql");
        EXPECT_FALSE(s.headers.contains("Cookie"));
        EXPECT_EQ(s.headers.value("X-Requested-With"), "velinora");
        EXPECT_EQ(s.headers.value("Authorization"), "Bearer tok-live_1.2~3");
        EXPECT_EQ(s.headers.value("X-Velinora-Device"), "dk-live-0123456789abcdef");
        EXPECT_EQ(s.headers.value("Content-Type"), "application/json");
        const QByteArray id = s.headers.value("X-Request-ID");
        EXPECT_TRUE(idForm.match(QString::fromLatin1(id)).hasMatch()) << id.toStdString();
        ids.insert(id);
        for (const auto& [name, value] : s.headers.entries()) {
            const QByteArray lower = name.toLower();
            EXPECT_TRUE(ourFields.contains(lower) || transportFields.contains(lower)) << name.toStdString();
            // No header name may appear twice in one request.
            EXPECT_LE(s.headers.count(name), 1) << name.toStdString();
        }
        const QString op = s.body.value("operationName").toString();
        EXPECT_TRUE(operations.contains(op));
        // The query text must be exactly the registered document for that operation.
        EXPECT_EQ(s.body.value("query").toString(), live.client->documents().documentFor(op));
    }
    EXPECT_EQ(ids.size(), 100);
    for (const auto& r : results.all) EXPECT_TRUE(r.ok());
}

TEST(ApiOverHttp, RedirectsAreNotFollowed) {
    // The server the redirects point at; it must receive nothing.
    LocalServer elsewhere([](const HttpRequest&) { return HttpResponse::json(200, QJsonObject{{"data", QJsonObject{}}}); });
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        LocalServer server([&](const HttpRequest& request) {
            HttpResponse r;
            r.status = status;
            // Location points at the other server only for the GraphQL path and the odd statuses
            // 301, 303 and 307; for 302 and 308, it points at a path on the same host.
            r.headers.set("Location", request.path == "/edu/graphql" && status % 2 ? elsewhere.url("/steal").toEncoded()
                                                                                   : QByteArray("/edu/other"));
            return r;
        });
        LiveClient live(server.url());
        const ApiResult result = live.run("ClassroomMe");
        ASSERT_FALSE(result.ok());
        // The redirect status itself comes back as the error, classified as a server failure.
        EXPECT_EQ(result.error->httpStatus, status);
        EXPECT_EQ(classifyError(*result.error).kind, ErrorClass::Server);
        // Exactly one request reached the first server, so no redirect was followed there either.
        EXPECT_EQ(server.seen.size(), 1u);
    }
    EXPECT_TRUE(elsewhere.seen.empty());
}

TEST(ApiOverHttp, EachRefusalAndStatusHasItsClass) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        ErrorClass kind;
        QString code;
        QString message;
        bool transient;
    };
    // In these cases, only the 5xx statuses are transient; every 200 and 4xx answer is not. The
    // RATE_LIMITED message is expected with its surrounding spaces trimmed.
    const Case cases[] = {
        {"500 without body", 500, "", ErrorClass::Server, {}, {}, true},
        {"502 from a proxy page", 502, "<html>Bad gateway</html>", ErrorClass::Server, {}, {}, true},
        {"503 UNAVAILABLE", 503, R"({"data":null,"errors":[{"message":"x","extensions":{"code":"UNAVAILABLE"}}]})",
         ErrorClass::Server, {}, {}, true},
        {"200 INTERNAL", 200, R"({"data":null,"errors":[{"message":"x","extensions":{"code":"INTERNAL"}}]})",
         ErrorClass::Server, {}, {}, false},
        {"403 FORBIDDEN refusal", 403, R"({"data":null,"errors":[{"message":"Không được phép","extensions":{"code":"FORBIDDEN"}}]})",
         ErrorClass::Graphql, "FORBIDDEN", "Không được phép", false},
        {"200 RATE_LIMITED", 200, R"({"data":null,"errors":[{"message":"  Chậm lại  ","extensions":{"code":"RATE_LIMITED"}}]})",
         ErrorClass::Graphql, "RATE_LIMITED", "Chậm lại", false},
        {"404 text", 404, "not here", ErrorClass::Server, {}, {}, false},
        {"200 not JSON", 200, "{\"data\":", ErrorClass::Server, {}, {}, false},
        {"200 empty body", 200, "", ErrorClass::Server, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server([&](const HttpRequest&) {
            HttpResponse r;
            r.status = c.status;
            r.body = c.body;
            r.headers.set("Content-Type", "application/json");
            return r;
        });
        LiveClient live(server.url());
        const ApiResult result = live.run("ClassroomMe");
        ASSERT_FALSE(result.ok());
        const AppError app = classifyError(*result.error);
        EXPECT_EQ(app.kind, c.kind);
        EXPECT_EQ(app.code, c.code);
        EXPECT_EQ(app.message, c.message);
        EXPECT_EQ(result.error->httpStatus, c.status);
        EXPECT_EQ(isTransient(*result.error), c.transient);
        // None of these failures may send the app to another route.
        EXPECT_TRUE(live.routes.isEmpty());
    }
}

TEST(ApiOverHttp, UnauthenticatedOverTheWireEndsTheSession) {
    LocalServer server([](const HttpRequest&) {
        // A 401 carrying an UNAUTHENTICATED code and revocation details in its extensions.
        HttpResponse r = HttpResponse::json(
            401, QJsonObject{{"data", QJsonValue::Null},
                             {"errors", QJsonArray{QJsonObject{{"message", "revoked"},
                                                               {"extensions", QJsonObject{{"code", "UNAUTHENTICATED"},
                                                                                          {"reason", "SESSION_REVOKED"},
                                                                                          {"revokedReason", "locked"}}}}}}});
        return r;
    });
    LiveClient live(server.url());
    const ApiResult result = live.run("ClassroomMyDay");
    EXPECT_EQ(classifyError(*result.error).code, "UNAUTHENTICATED");
    // Ending the session sends the app to exactly one route.
    EXPECT_EQ(live.routes, QStringList({"/dang-nhap"}));
    settle(live.shell);
    // Once the loop settles, the stored session token is gone.
    EXPECT_FALSE(live.shell.secrets.contains("session-token"));
    live.run("ClassroomMe");
    // As a result, the next request carries no Authorization header.
    EXPECT_FALSE(server.seen.back().headers.contains("Authorization"));
}

// A bare TCP server whose answer to each connection is scripted byte by byte.
class RawServer {
public:
    // `answer` null: accept and never answer; empty: close at once. `close`: hang up after answering.
    explicit RawServer(std::optional<QByteArray> answer, bool close = true) {
        EXPECT_TRUE(tcp.listen(QHostAddress::LocalHost));
        QObject::connect(&tcp, &QTcpServer::newConnection, [this, answer, close] {
            while (QTcpSocket* socket = tcp.nextPendingConnection()) {
                if (!answer) continue;  // kept open by the server object, silent
                // The socket is its own context, so the handler goes away with it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer, close] {
                    socket->readAll();
                    if (!answer->isEmpty()) socket->write(*answer);
                    // An empty answer always hangs up, whatever `close` says.
                    if (close || answer->isEmpty()) socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/edu/graphql").arg(tcp.serverPort())); }
    QTcpServer tcp;
};

TEST(ApiOverHttp, BrokenAnswersAreServerFailuresAndNoAnswerIsNetwork) {
    struct Case {
        const char* name;
        std::optional<QByteArray> answer;
        ErrorClass kind;
        int timeoutMs = 10'000;
        bool close = true;
    };
    // Only answers that begin as valid HTTP count as server failures: a body shorter than its
    // Content-Length, or headers followed by silence. A hang-up with no bytes, a non-HTTP banner
    // and a connection that never replies are network failures.
    const Case cases[] = {
        {"cut short", QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"data\":{\"me\""),
         ErrorClass::Server},
        {"closed before any answer", QByteArray(), ErrorClass::Network},
        {"status line then silence", QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{"), ErrorClass::Server, 300, false},
        {"garbage instead of HTTP", QByteArray("SSH-2.0-OpenSSH\r\n"), ErrorClass::Network},
        {"never answers", std::nullopt, ErrorClass::Network, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.answer, c.close);
        // The per-case timeout bounds the two silent cases to 300 ms.
        LiveClient live(server.url(), c.timeoutMs);
        const ApiResult result = live.run("ClassroomMe");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(classifyError(*result.error).kind, c.kind);
    }
}

TEST(ApiOverHttp, AnAnswerOverTheSizeCapIsCutAndUnreadable) {
    LocalServer server([](const HttpRequest&) {
        HttpResponse r;
        // A body of more than 256 KiB, sent against the 64 KiB cap given to the transport below.
        r.body = "{\"data\":{\"pad\":\"" + QByteArray(256 * 1024, 'x') + "\"}}";
        return r;
    });
    NetworkTransport transport(nullptr, 64 * 1024);
    TransportRequest request;
    request.url = server.url();
    request.body = "{}";
    std::optional<TransportReply> reply;
    transport.send(request, [&](const TransportReply& r) { reply = r; });
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->status, 200);
    // A cut answer keeps its status but is marked incomplete, with its body dropped.
    EXPECT_FALSE(reply->complete);
    EXPECT_TRUE(reply->body.isEmpty());
    const ApiResult result = readAnswer(*reply, OperationKind::Query);
    ASSERT_FALSE(result.ok());
    // readAnswer marks such a reply unreadable, and that classifies as a server failure.
    EXPECT_TRUE(result.error->unreadable);
    EXPECT_EQ(classifyError(*result.error).kind, ErrorClass::Server);
}

TEST(ApiOverHttp, NoServerIsANetworkFailure) {
    // Binding and then closing a listener yields a local port that nothing listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    LiveClient live(QUrl(QStringLiteral("http://127.0.0.1:%1/edu/graphql").arg(port)));
    const ApiResult result = live.run("ClassroomMe");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(classifyError(*result.error).kind, ErrorClass::Network);
    // A refused connection is transient as well as a network failure.
    EXPECT_TRUE(isTransient(*result.error));
}

class ApiOverDevServer : public ::testing::Test {
protected:
    // One dev server process is started for the whole suite and deleted after its last test.
    static void SetUpTestSuite() {
        server = new vl::testing::DevServerProcess();
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static vl::testing::DevServerProcess* server;
};
vl::testing::DevServerProcess* ApiOverDevServer::server = nullptr;

TEST_F(ApiOverDevServer, EveryRequestIsAcceptedAndItsIdEchoed) {
    LiveClient live(server->graphqlUrl());
    Results results;
    const QStringList operations{"ClassroomMe", "ClassroomSchoolByCode", "ClassroomMyDay"};
    // The variables line up with the operations by i % 3.
    const QJsonObject variables[] = {{}, {{"code", "demo"}}, {{"date", "2026-09-21"}}};
    for (int i = 0; i < 100; ++i) live.client->execute(operations[i % 3], variables[i % 3], results.done());
    settle(live.shell);
    ASSERT_TRUE(results.waitFor(100));
    // Each of the 100 calls produced exactly one recorded exchange.
    ASSERT_EQ(live.recording.exchanges.size(), 100u);
    for (const auto& exchange : live.recording.exchanges) {
        EXPECT_GT(exchange.reply.status, 0);
        EXPECT_TRUE(exchange.reply.complete);
        // The server echoes the request id that the client sent.
        EXPECT_EQ(exchange.reply.header("X-Request-ID"), headerOf(exchange.sent, "X-Request-ID"));
    }
    for (const auto& r : results.all) {
        if (r.ok()) continue;
        // Whatever the server makes of the request, it is a readable answer, and the cross-site
        // guard let it through.
        EXPECT_FALSE(r.error->unreadable);
        const AppError app = classifyError(*r.error);
        EXPECT_NE(app.kind, ErrorClass::Network);
        EXPECT_FALSE(app.code == "FORBIDDEN" && r.error->httpStatus == 403);
    }
}

TEST_F(ApiOverDevServer, TheCrossSiteGuardRefusesARequestWithoutItsHeader) {
    NetworkTransport transport;
    TransportRequest request;
    request.url = server->graphqlUrl();
    // Only a content type and a request id, so the request lacks the X-Requested-With header that
    // the client adds in the tests above.
    request.headers = {{"Content-Type", "application/json"}, {"X-Request-ID", "w-0123456789abcdef0123456789abcdef"}};
    request.body = R"({"operationName":"ClassroomMe","query":"query ClassroomMe { me { id } }","variables":{}})";
    std::optional<TransportReply> reply;
    transport.send(request, [&](const TransportReply& r) { reply = r; });
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->status, 403);
    // Even the refusal echoes the request id.
    EXPECT_EQ(reply->header("X-Request-ID"), "w-0123456789abcdef0123456789abcdef");
    const ApiResult result = readAnswer(*reply, OperationKind::Query);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(classifyError(*result.error).kind, ErrorClass::Graphql);
    // The 403 refusal reads as a GraphQL FORBIDDEN error, not a bare server failure.
    EXPECT_EQ(classifyError(*result.error).code, "FORBIDDEN");
}

TEST_F(ApiOverDevServer, UnknownPathIsAServerFailure) {
    QUrl url = server->graphqlUrl();
    // Same server and host; only the path is changed, to one that nothing serves.
    url.setPath("/edu/nothing-here");
    LiveClient live(url);
    const ApiResult result = live.run("ClassroomMe");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->httpStatus, 404);
    EXPECT_EQ(classifyError(*result.error).kind, ErrorClass::Server);
}

} // namespace
} // namespace vl::api
