// The test-control API in process: real sockets, injected time.
#include "devserver/control/dev_control.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"
#include "devserver/dev_server.h"
#include "devserver/school_api.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vl::devserver;
using vl::testing::RawHttpClient;
using vl::testing::RawHttpResponse;

namespace {

// Fixed device key sent on every graphql request; the log test checks it never appears in the log
// output.
const QByteArray kDeviceKey = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";

// Builds a raw HTTP/1.1 request: each header passed in must end in CRLF, the blank line before the
// body is added here, and Content-Length is taken from the body size.
QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& headers,
                   const QByteArray& body = {}) {
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + headers + "\r\n" + body;
}

// A graphql ClassroomMe query carrying the device header; extraHeaders go after it, so callers can
// add a token, cookies or a request id.
QByteArray meRequest(const QByteArray& extraHeaders = {}) {
    const QByteArray body = R"({"operationName":"ClassroomMe","query":"query ClassroomMe { me { id } signedOutReason }"})";
    return request("POST", "/edu/graphql",
                   "Content-Type: application/json\r\nX-Requested-With: velinora\r\nX-Velinora-Device: " + kDeviceKey +
                       "\r\n" + extraHeaders,
                   body);
}

// Returns an empty object when the body is not a JSON object, so lookups on a bad answer read as
// missing values.
QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Each test gets a demo server on a free port with its control file in a temporary directory and
// fake time, plus two connections: client for school traffic and other for control commands, so a
// command can run while client waits on a held or delayed answer.
class DevControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The error string is printed so a failed start names its cause.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ASSERT_NE(server.control(), nullptr);
        ASSERT_TRUE(client.connectTo(server.port()));
        ASSERT_TRUE(other.connectTo(server.port()));
    }

    // Sends one request and reads one answer; when none comes it records a failure and returns a
    // default response, so the caller's status checks fail as well.
    RawHttpResponse exchange(RawHttpClient& c, const QByteArray& raw) {
        c.send(raw);
        auto r = c.readResponse();
        EXPECT_TRUE(r) << raw.left(60).toStdString();
        return r.value_or(RawHttpResponse{});
    }
    // A control command on the second connection.
    QJsonObject control(const QByteArray& method, const QByteArray& name, const QByteArray& body = {},
                        int expectedStatus = 200) {
        // Every command carries the run's secret header; a status other than expectedStatus fails
        // the test with the body printed.
        const auto r = exchange(other, request(method, "/edu/_control/" + name,
                                               "X-Control-Secret: " + server.control()->secret() + "\r\n", body));
        EXPECT_EQ(r.status, expectedStatus) << r.body.toStdString();
        return json(r.body);
    }
    // Searches the log from newest to oldest, so the latest request on a path is returned; when
    // none matches it fails and returns a static empty entry that stays valid after return.
    const RequestLogEntry& lastLogged(const QByteArray& path) {
        const auto& entries = server.control()->log().entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->path == path) return *it;
        static const RequestLogEntry none;
        ADD_FAILURE() << "nothing logged for " << path.toStdString();
        return none;
    }

    // dir and time are declared before server because members are built in declaration order and
    // the server's options and constructor use both.
    QTemporaryDir dir;
    vl::testing::FakeTime time;
    // Port 0 lets the system pick a free port; the server takes both the fake time and its clock.
    DevServer server{DevServerOptions{.port = 0, .demo = true, .controlFile = dir.filePath("control")}, time,
                     time.clock()};
    RawHttpClient client;
    RawHttpClient other;
};

TEST_F(DevControlTest, SecretFileHoldsTheRunsSecret) {
    QFile file(dir.filePath("control"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the secret and is readable and writable only by its owner.
    EXPECT_EQ(file.readAll(), server.control()->secret());
    EXPECT_EQ(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(DevControlTest, EveryControlNeedsTheSecret) {
    const QByteArray secret = server.control()->secret();
    QByteArray wrong = secret;
    // Changes the first character to one it surely is not, so the wrong secret keeps the right
    // length.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    struct Case {
        QByteArray headers;
        int status;
    };
    // No header, a wrong secret, a 63-character prefix and the right secret sent twice are all
    // refused with 403; only a single exact copy passes.
    const Case cases[] = {
        {"", 403},
        {"X-Control-Secret: " + wrong + "\r\n", 403},
        {"X-Control-Secret: " + secret.left(63) + "\r\n", 403},
        {"X-Control-Secret: " + secret + "\r\nX-Control-Secret: " + secret + "\r\n", 403},
        {"X-Control-Secret: " + secret + "\r\n", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers.toStdString());
        EXPECT_EQ(exchange(client, request("GET", "/edu/_control/clock", c.headers)).status, c.status);
        EXPECT_EQ(exchange(client, request("POST", "/edu/_control/reset", c.headers)).status, c.status);
    }
    // The secret is checked before the route is looked up: without it an unknown command gets 403,
    // with it 404.
    EXPECT_EQ(exchange(client, request("GET", "/edu/_control/nothing", "")).status, 403);
    EXPECT_EQ(exchange(client, request("GET", "/edu/_control/nothing", "X-Control-Secret: " + secret + "\r\n")).status,
              404);
}

TEST_F(DevControlTest, WithoutAControlFileTheRoutesDoNotExist) {
    // No control file is given, so control is null and the control paths fall through to an
    // ordinary 404 even with a secret header.
    DevServer plain{DevServerOptions{.port = 0}, time, time.clock()};
    ASSERT_TRUE(plain.start());
    EXPECT_EQ(plain.control(), nullptr);
    RawHttpClient c;
    ASSERT_TRUE(c.connectTo(plain.port()));
    c.send(request("POST", "/edu/_control/clock", "X-Control-Secret: x\r\n", R"({"shiftMs":1})"));
    EXPECT_EQ(c.readResponse()->status, 404);
}

TEST_F(DevControlTest, ClockMovesTheServersWallClock) {
    const qint64 start = time.clock().wallMs();
    // A one-hour shift returns the new wall time and also moves the Date header on ordinary
    // responses.
    EXPECT_EQ(control("POST", "clock", R"({"shiftMs":3600000})").value("wallMs").toInteger(), start + 3'600'000);
    EXPECT_EQ(server.clock().wallMs(), start + 3'600'000);
    EXPECT_EQ(exchange(client, request("GET", "/healthz", "")).headers.value("date"),
              vl::httpDate(start + 3'600'000));
    // wallMs sets the clock outright, and reset returns it to the fake time's own reading.
    control("POST", "clock", R"({"wallMs":1800000000000})");
    EXPECT_EQ(server.clock().wallMs(), 1'800'000'000'000);
    control("POST", "clock", R"({"reset":true})");
    EXPECT_EQ(server.clock().wallMs(), start);
    // A non-number, an empty object and a non-JSON body are each refused with 400.
    control("POST", "clock", R"({"shiftMs":"soon"})", 400);
    control("POST", "clock", "{}", 400);
    control("POST", "clock", "not json", 400);
}

TEST_F(DevControlTest, DelayAnswersLaterWhileOtherRequestsAreServed) {
    control("POST", "faults", R"({"operation":"ClassroomMe","delayMs":500})");
    client.send(meRequest());
    // Time is advanced only after the request is pending, so its 500 ms are counted from the fake
    // time at which it arrived.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.control()->delays().pending() == 1; }));
    // Another connection is served meanwhile.
    EXPECT_EQ(exchange(other, request("GET", "/healthz", "")).status, 200);
    // At 499 ms the log entry exists with status 0, meaning no answer has left; the last
    // millisecond releases it, and the logged duration is exactly 500.
    time.advance(499);
    EXPECT_EQ(lastLogged("/edu/graphql").status, 0);
    time.advance(1);
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(json(r->body).contains("data"));
    EXPECT_EQ(lastLogged("/edu/graphql").durationMs, 500);
    EXPECT_EQ(lastLogged("/edu/graphql").operationName, "ClassroomMe");
}

TEST_F(DevControlTest, HoldUntilReleasedThenTheRealAnswer) {
    // times 1 limits the hold to one request; held/wait answers once a matching request has
    // reached the hold.
    control("POST", "faults", R"({"operation":"ClassroomMe","hold":true,"times":1})");
    client.send(meRequest());
    EXPECT_EQ(control("POST", "held/wait", R"({"operation":"ClassroomMe"})").value("reached").toBool(), true);
    EXPECT_EQ(control("GET", "held").value("held").toArray().size(), 1);
    // Releasing a different operation frees nothing; only the matching name releases the held
    // request.
    EXPECT_EQ(control("POST", "release", R"({"operation":"ClassroomLogin"})").value("released").toInt(), 0);
    EXPECT_EQ(control("POST", "release", R"({"operation":"ClassroomMe"})").value("released").toInt(), 1);
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(json(r->body).value("data").toObject().contains("me"));
    // The rule was for one request only.
    EXPECT_EQ(exchange(client, meRequest()).status, 200);
}

TEST_F(DevControlTest, AHeldRequestKeepsItsCredentials) {
    control("POST", "faults", R"({"operation":"ClassroomLogin","hold":true})");
    const QByteArray body =
        R"({"operationName":"ClassroomLogin","query":"mutation ClassroomLogin($input: LoginInput!) { login(input: $input) { status sessionToken } }",)"
        R"("variables":{"input":{"username":"huong.nguyen","password":"Bangxanh2025","schoolCode":"demo","surface":"CLASSROOM","client":"WEB","device":{"platform":"MACOS","label":"Mac"}}}})";
    client.send(request("POST", "/edu/graphql",
                        "Content-Type: application/json\r\nX-Requested-With: velinora\r\nX-Velinora-Device: " + kDeviceKey +
                            "\r\n",
                        body));
    EXPECT_EQ(control("POST", "held/wait", R"({"operation":"ClassroomLogin"})").value("reached").toBool(), true);
    // release is sent with no body, and the sign-in still succeeds afterwards, so the held request
    // keeps its headers and variables until it runs.
    control("POST", "release");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    const QJsonObject login = json(r->body).value("data").toObject().value("login").toObject();
    EXPECT_EQ(login.value("status").toString(), "OK") << r->body.toStdString();
    EXPECT_FALSE(login.value("sessionToken").toString().isEmpty());
}

// A held request runs when released; a held answer was worked out on arrival. The sign-in shows
// which: the session it opened can be ended before the answer leaves.
TEST_F(DevControlTest, AHeldRequestRunsOnReleaseAHeldAnswerRanOnArrival) {
    struct Case {
        const char* rule;
        // With hold the sign-in has not run yet, so revoking finds no session; with holdAnswer it
        // already ran and opened one, which the revoke ends.
        int endedWhileHeld;  // sessions the sign-in had opened before the release
    };
    const Case cases[] = {
        {R"({"operation":"ClassroomLogin","hold":true,"times":1})", 0},
        {R"({"operation":"ClassroomLogin","holdAnswer":true,"times":1})", 1},
    };
    const QByteArray body =
        R"({"operationName":"ClassroomLogin","query":"mutation ClassroomLogin($input: LoginInput!) { login(input: $input) { status sessionToken } }",)"
        R"("variables":{"input":{"username":"huong.nguyen","password":"Bangxanh2025","schoolCode":"demo","surface":"CLASSROOM","client":"WEB","device":{"platform":"MACOS","label":"Mac"}}}})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Reset between cases clears the rules and restores the seeded school, so the second case
        // starts from the same state as the first.
        control("POST", "reset");
        control("POST", "faults", c.rule);
        client.send(request("POST", "/edu/graphql",
                            "Content-Type: application/json\r\nX-Requested-With: velinora\r\nX-Velinora-Device: " +
                                kDeviceKey + "\r\nX-Request-ID: w-held-0001\r\n",
                            body));
        EXPECT_EQ(control("POST", "held/wait", R"({"operation":"ClassroomLogin"})").value("reached").toBool(), true);
        // In both modes the log still shows no status, whatever has already run on the server.
        EXPECT_EQ(lastLogged("/edu/graphql").status, 0);  // nothing has left yet
        EXPECT_EQ(control("POST", "sessions/revoke", R"({"username":"huong.nguyen","reason":"PASSWORD_RESET"})")
                      .value("ended")
                      .toInt(),
                  c.endedWhileHeld);
        // The client has received no bytes while held, even after the revoke.
        EXPECT_TRUE(client.pending().isEmpty());

        EXPECT_EQ(control("POST", "release", R"({"operation":"ClassroomLogin"})").value("released").toInt(), 1);
        const auto r = client.readResponse();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        // The request id is echoed on a released answer just as on a direct one.
        EXPECT_EQ(r->headers.value("x-request-id"), "w-held-0001");
        const QJsonObject login = json(r->body).value("data").toObject().value("login").toObject();
        // In the holdAnswer case the session was ended, yet the answer still says OK because it
        // was worked out before the revoke.
        EXPECT_EQ(login.value("status").toString(), "OK") << r->body.toStdString();
        EXPECT_EQ(lastLogged("/edu/graphql").status, 200);
        // The rule was for one request only.
        EXPECT_EQ(control("GET", "faults").value("faults").toArray().size(), 0);
    }
}

TEST_F(DevControlTest, WaitingForAHoldGivesUpOnTheTimeout) {
    // Sent raw instead of through control because the answer only comes once fake time moves; the
    // wait shows up as a pending delay that the 1000 ms advance ends.
    other.send(request("POST", "/edu/_control/held/wait", "X-Control-Secret: " + server.control()->secret() + "\r\n",
                       R"({"operation":"ClassroomMe","timeoutMs":1000})"));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.control()->delays().pending() == 1; }));
    time.advance(1000);
    const auto r = other.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(json(r->body).value("reached").toBool(), false);
}

TEST_F(DevControlTest, ForcedOutcomes) {
    // A forced status replaces the answer but keeps the request id header.
    control("POST", "faults", R"({"operation":"ClassroomMe","status":503,"times":1})");
    const auto forced = exchange(client, meRequest("X-Request-ID: w-forced-0001\r\n"));
    EXPECT_EQ(forced.status, 503);
    EXPECT_EQ(forced.headers.value("x-request-id"), "w-forced-0001");

    // A forced error is sent with status 200 and an errors entry whose extensions carry the rule's
    // code, reason and extra fields.
    control("POST", "faults",
            R"({"operation":"ClassroomMe","times":1,"error":{"code":"UNAUTHENTICATED","reason":"SESSION_REVOKED","extensions":{"revokedReason":"password_reset"}}})");
    const auto error = exchange(client, meRequest());
    EXPECT_EQ(error.status, 200);
    const QJsonObject first = json(error.body).value("errors").toArray().first().toObject();
    EXPECT_EQ(first.value("extensions").toObject().value("code").toString(), "UNAUTHENTICATED");
    EXPECT_EQ(first.value("extensions").toObject().value("reason").toString(), "SESSION_REVOKED");
    EXPECT_EQ(first.value("extensions").toObject().value("revokedReason").toString(), "password_reset");

    // drop closes the connection without any answer and marks the log entry as dropped; a fresh
    // connection is then served normally because the rule was for one request.
    control("POST", "faults", R"({"operation":"ClassroomMe","drop":true,"times":1})");
    client.send(meRequest());
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(client.pending().isEmpty());
    EXPECT_TRUE(lastLogged("/edu/graphql").dropped);

    RawHttpClient again;
    ASSERT_TRUE(again.connectTo(server.port()));
    EXPECT_EQ(exchange(again, meRequest()).status, 200);
}

TEST_F(DevControlTest, LogMasksSecretsAndRecordsTheServersOwnRefusals) {
    // Clears the log first so the entries below start at index 0.
    control("POST", "log/clear");
    exchange(client, meRequest("Authorization: Bearer tok-secret-123\r\nCookie: sid=cookie-secret\r\n"));
    exchange(client, request("GET", "/no/such/path", ""));
    const QJsonObject log = control("GET", "log");
    const QByteArray text = QJsonDocument(log).toJson();
    EXPECT_FALSE(text.contains("tok-secret-123"));
    EXPECT_FALSE(text.contains("cookie-secret"));
    // The device key and the control secret must not show up either; only the auth scheme
    // survives, followed by a mask.
    EXPECT_FALSE(text.contains(kDeviceKey));
    EXPECT_FALSE(text.contains(server.control()->secret()));
    EXPECT_TRUE(text.contains("Bearer ***"));

    const QJsonArray entries = log.value("entries").toArray();
    // At least the query, the 404 and the log request itself; the server's own 404 for an unknown
    // path is logged like any other request.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[0].toObject().value("operationName").toString(), "ClassroomMe");
    EXPECT_EQ(entries[1].toObject().value("path").toString(), "/no/such/path");
    EXPECT_EQ(entries[1].toObject().value("status").toInt(), 404);
    // The request that reads the log is in it, unanswered while it reads.
    EXPECT_EQ(entries.last().toObject().value("path").toString(), "/edu/_control/log");

    // lastId comes back as a JSON number, read as a double and turned into an integer for the
    // after query.
    const double lastId = log.value("lastId").toDouble();
    exchange(client, request("GET", "/healthz", ""));
    const QJsonArray newer = control("GET", "log?after=" + QByteArray::number(qint64(lastId))).value("entries").toArray();
    // Two newer entries: the health check and this log request itself.
    ASSERT_EQ(newer.size(), 2);
    EXPECT_EQ(newer[0].toObject().value("path").toString(), "/healthz");
}

TEST_F(DevControlTest, ResetClearsRulesClockAndSchool) {
    // A fault rule, a clock shift and ended sessions are set up so reset has three kinds of state
    // to undo.
    control("POST", "faults", R"({"operation":"*","status":500})");
    control("POST", "clock", R"({"shiftMs":60000})");
    server.api().store().endSessionsOf(server.api().store().accountByUsername("demo", "hai.pham")->id,
                                       vl::dev::SignedOutReason::Locked, 0);
    ASSERT_TRUE(server.api().store().sessionsOf(server.api().store().accountByUsername("demo", "hai.pham")->id).empty());

    control("POST", "reset");
    EXPECT_TRUE(server.control()->faults().isEmpty());
    EXPECT_EQ(server.clock().offsetMs(), 0);
    // The seed opens hai.pham on two machines again.
    EXPECT_EQ(server.api().store().sessionsOf(server.api().store().accountByUsername("demo", "hai.pham")->id).size(),
              2u);
    // A school request is answered normally again once the rule is gone.
    EXPECT_EQ(exchange(client, meRequest()).status, 200);
}

TEST_F(DevControlTest, StorageRoutesAreServedAndLogged) {
    // uploadTarget signs a PUT URL under the server's own origin; only its path and query are sent
    // over the raw connection.
    const auto target = server.storage().uploadTarget("t/a.txt", "text/plain", {}, 5);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->putUrl.startsWith(server.origin() + "/edu/storage/t/a.txt?"));
    const QByteArray path = target->putUrl.mid(server.origin().size()).toLatin1();
    EXPECT_EQ(exchange(client, request("PUT", path, "Content-Type: text/plain\r\n", "hello")).status, 200);
    const auto get = server.storage().downloadUrl("t/a.txt");
    const auto r = exchange(client, request("GET", get->url.mid(server.origin().size()).toLatin1(), ""));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    // lastLogged returns the newest entry for the path, so this is the GET and not the PUT before
    // it.
    EXPECT_EQ(lastLogged("/edu/storage/t/a.txt").status, 200);
    EXPECT_EQ(lastLogged("/edu/storage/t/a.txt").method, "GET");
}

} // namespace
