// The session and the retry of commands over real sockets: a demo teacher signs in through the
// client's own ClassroomLogin, the local school's test control ends, holds or fails requests,
// and the client's session-lost path and retries answer what the server really said.
// Waits run the event loop; nothing sleeps.
#include "app/api/retry.h"
#include "common/keys.h"
#include "common/testing/qt_printers.h"
#include "tests/api/live_client.h"
#include "tests/devserver/devserver_suite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using bridge::testing::settle;
using live::headerOf;
using live::kSchool;
using live::kTeacher;
using live::kTeacherId;
using live::LiveClient;
using live::Results;
using live::signIn;

// A read that needs the session: the server refuses it once the session has ended.
constexpr char kSignedInRead[] = "ClassroomMyDay";

// The application's side of the session-lost handler, as a window installs it.
struct AppSide {
    std::optional<SignedOutReason> stored;     // the application store's signed-out reason
    QStringList signedOut;                     // each reason the handler stored
    int runs = 0;                              // resets of the application store
    QStringList routes;
    int cacheClears = 0;

    SessionLostHooks hooks() {
        return {
            .storedReason = [this] { return stored; },
            .resetStore = [this] { ++runs; },  // the signed-out reason survives a reset
            .setSignedOut =
                [this](SignedOutReason reason) {
                    stored = reason;
                    signedOut << wireName(reason);
                },
            .clearCache = [this] { ++cacheClears; },
            .navigate = [this](const QString& route) { routes << route; },
        };
    }
};

// A client with the device key and no session yet, its session-lost hooks on `app`.
std::unique_ptr<LiveClient> signedOutClient(const QUrl& endpoint, AppSide& app) {
    auto live = std::make_unique<LiveClient>(endpoint, 20'000, std::nullopt);
    live->client->setSessionLostHooks(app.hooks());
    return live;
}

QString codeOf(const ApiResult& result) { return result.error ? classifyError(*result.error).code : QString(); }

// The server's log of `operation`, oldest first.
QJsonArray loggedRequests(const QJsonArray& log, const QString& operation) {
    QJsonArray out;
    for (const QJsonValue& entry : log)
        if (entry["operationName"].toString() == operation) out.append(entry);
    return out;
}

QByteArray loggedHeader(const QJsonValue& entry, const QByteArray& name) {
    for (const QJsonValue& header : entry["headers"].toArray())
        if (header[0].toString().toLatin1().compare(name, Qt::CaseInsensitive) == 0) return header[1].toString().toLatin1();
    return {};
}

QString operationOf(const live::RecordingTransport::Exchange& exchange) {
    return QJsonDocument::fromJson(exchange.body).object().value("operationName").toString();
}

class SessionOverDevServer : public vl::testing::DevServerSuite {};

TEST_F(SessionOverDevServer, TwoRequestsRefusedTogetherEndTheSessionOnceWithTheServersReason) {
    struct Case {
        const char* name;
        std::function<int()> end;  // ends the session on the server; how many it ended
        SignedOutReason reason;
    };
    const Case cases[] = {
        {"revoked after a password reset", [] { return control().revokeSessions(kTeacher, "PASSWORD_RESET"); },
         SignedOutReason::PASSWORD_RESET},
        {"revoked, account locked", [] { return control().revokeSessions(kTeacher, "LOCKED"); }, SignedOutReason::LOCKED},
        {"expired", [] { return control().expireSessions(kTeacher); }, SignedOutReason::EXPIRED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(control().reset()) << control().errorString().toStdString();
        AppSide app;
        auto live = signedOutClient(server().graphqlUrl(), app);
        const QString token = signIn(*live);
        ASSERT_FALSE(token.isEmpty());
        ASSERT_TRUE(live->run(kSignedInRead).ok());
        ASSERT_EQ(c.end(), 1) << control().errorString().toStdString();

        const std::size_t sentBefore = live->recording.exchanges.size();
        Results together;
        live->client->execute(kSignedInRead, {}, together.done());
        live->client->execute(kSignedInRead, {}, together.done());
        ASSERT_TRUE(together.waitFor(2));
        ASSERT_EQ(live->recording.exchanges.size(), sentBefore + 2);
        for (std::size_t i = sentBefore; i < sentBefore + 2; ++i)  // both went out under the same session
            EXPECT_EQ(headerOf(live->recording.exchanges[i].sent, "Authorization"), "Bearer " + token.toLatin1());
        for (const ApiResult& r : together.all) EXPECT_EQ(codeOf(r), "UNAUTHENTICATED");

        EXPECT_EQ(app.runs, 1);
        EXPECT_EQ(app.routes, QStringList{"/dang-nhap"});
        EXPECT_EQ(app.cacheClears, 1);
        EXPECT_EQ(app.signedOut, QStringList{wireName(c.reason)});
        settle(live->shell);
        EXPECT_FALSE(live->shell.secrets.contains("session-token"));
        EXPECT_FALSE(live->credentials.token().has_value());

        // A request after the token is gone is refused without a reason, which reads as
        // "expired": the handler may run again, but the first reason stays.
        EXPECT_EQ(codeOf(live->run(kSignedInRead)), "UNAUTHENTICATED");
        EXPECT_EQ(app.stored ? wireName(*app.stored) : QString(), wireName(c.reason));
        EXPECT_EQ(app.signedOut.constLast(), wireName(c.reason));

        // The server tells this machine the same reason.
        const ApiResult me = live->run("ClassroomMe");
        ASSERT_TRUE(me.ok());
        EXPECT_TRUE(me.data.value("me").isNull());
        EXPECT_EQ(me.data.value("signedOutReason").toString(), wireName(c.reason));
    }
}

TEST_F(SessionOverDevServer, ARefusalOfARequestSentUnderTheOldTokenLeavesTheNewSessionAlone) {
    AppSide app;
    auto live = signedOutClient(server().graphqlUrl(), app);
    const QString first = signIn(*live);
    ASSERT_FALSE(first.isEmpty());

    ASSERT_TRUE(control().hold(kSignedInRead, 1));
    Results held;
    live->client->execute(kSignedInRead, {}, held.done());
    ASSERT_TRUE(control().waitUntilHeld(kSignedInRead, 1)) << control().errorString().toStdString();
    ASSERT_EQ(control().revokeSessions(kTeacher, "PASSWORD_RESET"), 1);
    const QString second = signIn(*live);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NE(first, second);

    ASSERT_EQ(control().release(kSignedInRead), 1);
    ASSERT_TRUE(held.waitFor(1));
    EXPECT_EQ(headerOf(live->recording.exchanges.back().sent, "Authorization"), "Bearer " + first.toLatin1());
    EXPECT_EQ(codeOf(held.all[0]), "UNAUTHENTICATED");  // the caller still learns its request failed

    EXPECT_EQ(app.runs, 0);
    EXPECT_TRUE(app.routes.isEmpty());
    EXPECT_TRUE(app.signedOut.isEmpty());
    EXPECT_EQ(app.cacheClears, 0);
    settle(live->shell);
    EXPECT_EQ(live->shell.secrets.value("session-token"), second);
    EXPECT_EQ(live->credentials.token(), second);
    // The newer session is still good on the server.
    const ApiResult me = live->run("ClassroomMe");
    ASSERT_TRUE(me.ok());
    EXPECT_EQ(me.data.value("me")["id"].toString(), kTeacherId);
    EXPECT_TRUE(live->run(kSignedInRead).ok());
}

TEST_F(SessionOverDevServer, ARetryAfterA503SucceedsAndTheServerSawBothAttempts) {
    const QString operation = "ClassroomSchoolByCode";
    ASSERT_TRUE(control().failWithStatus(operation, 503, 1));
    AppSide app;
    auto live = signedOutClient(server().graphqlUrl(), app);
    TimerWait waits;  // real timers: how long it waited is the fake-clock tests' business
    RetryPolicy policy;
    policy.wait = waits.asWait();
    Results results;
    retryTransient(live->client->command(operation, {{"code", kSchool}}), policy, results.done());
    settle(live->shell);
    ASSERT_TRUE(results.waitFor(1));
    ASSERT_TRUE(results.all[0].ok()) << classifyError(*results.all[0].error).message.toStdString();
    EXPECT_EQ(results.all[0].data.value("schoolByCode")["code"].toString(), kSchool);

    const auto& sent = live->recording.exchanges;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].reply.status, 503);
    EXPECT_EQ(sent[1].reply.status, 200);
    const QJsonArray logged = loggedRequests(control().log(), operation);
    ASSERT_EQ(logged.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(logged[i]["status"].toInt(), sent[std::size_t(i)].reply.status);
        EXPECT_EQ(loggedHeader(logged[i], "X-Request-ID"), headerOf(sent[std::size_t(i)].sent, "X-Request-ID"));
    }
    EXPECT_NE(headerOf(sent[0].sent, "X-Request-ID"), headerOf(sent[1].sent, "X-Request-ID"));
    EXPECT_TRUE(app.routes.isEmpty());
}

// The idempotency key travels in the request's variables, which the server's log does not keep
// (bodies carry passwords): the log shows the attempts, the wire shows the key.
TEST_F(SessionOverDevServer, EveryAttemptOfAKeyedCommandCarriesTheSameKey) {
    const QString operation = "ClassroomStartQuizRun";
    AppSide app;
    auto live = signedOutClient(server().graphqlUrl(), app);
    ASSERT_FALSE(signIn(*live).isEmpty());
    ASSERT_TRUE(control().failWithStatus(operation, 503, 1));
    const std::size_t sentBefore = live->recording.exchanges.size();

    const QString key = newKey();
    TimerWait waits;
    RetryPolicy policy;
    policy.wait = waits.asWait();
    policy.retryable = isRetryableKeyed;
    Results results;
    retryTransient(live->client->command(operation, {{"sessionId", "cs-none"},
                                                     {"planItemId", "pi-none"},
                                                     {"limitS", 60},
                                                     {"idempotencyKey", key}}),
                   policy, results.done());
    ASSERT_TRUE(results.waitFor(1));

    // However the server answers the repeat, the 503 was retried with the same key.
    std::vector<live::RecordingTransport::Exchange> attempts(live->recording.exchanges.begin() + qsizetype(sentBefore),
                                                             live->recording.exchanges.end());
    ASSERT_GE(attempts.size(), 2u);
    EXPECT_EQ(attempts[0].reply.status, 503);
    QSet<QByteArray> requestIds;
    for (const auto& attempt : attempts) {
        EXPECT_EQ(operationOf(attempt), operation);
        EXPECT_EQ(QJsonDocument::fromJson(attempt.body)["variables"]["idempotencyKey"].toString(), key);
        requestIds.insert(headerOf(attempt.sent, "X-Request-ID"));
    }
    EXPECT_EQ(requestIds.size(), qsizetype(attempts.size()));
    const QJsonArray logged = loggedRequests(control().log(), operation);
    ASSERT_EQ(logged.size(), qsizetype(attempts.size()));
    for (qsizetype i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i]["status"].toInt(), attempts[std::size_t(i)].reply.status);
        EXPECT_EQ(loggedHeader(logged[i], "X-Request-ID"), headerOf(attempts[std::size_t(i)].sent, "X-Request-ID"));
    }
}

// The school drops the connection of a command without an idempotency key before running it.
// Qt would send the request again on a new connection by itself; the client must not.
TEST_F(SessionOverDevServer, ADroppedCommandIsSentOnceAndReportedAsANetworkFailure) {
    const QString command = "ClassroomSetRoomLock";
    AppSide app;
    auto live = signedOutClient(server().graphqlUrl(), app);
    ASSERT_FALSE(signIn(*live).isEmpty());
    QString sessionId;  // the demo teacher's lesson that is running when the school starts
    const ApiResult day = live->run(kSignedInRead);
    for (const QJsonValue& lesson : day.data["myDay"]["lessons"].toArray())
        if (lesson["subjectId"].toString() == "mon-3a-tv" && lesson["entry"]["state"].toString() == "OPEN")
            sessionId = lesson["entry"]["sessionId"].toString();
    ASSERT_FALSE(sessionId.isEmpty());
    // An idle keep-alive connection is open, as after any read.
    ASSERT_TRUE(live->run("ClassroomSession", {{"id", sessionId}}).ok());
    ASSERT_TRUE(control().dropConnection(command, 1)) << control().errorString().toStdString();

    const ApiResult dropped = live->run(command, {{"sessionId", sessionId}, {"locked", true}});
    ASSERT_TRUE(dropped.error.has_value());
    EXPECT_EQ(classifyError(*dropped.error).kind, ErrorClass::Network);
    const QJsonArray logged = loggedRequests(control().log(), command);
    ASSERT_EQ(logged.size(), 1) << QJsonDocument(logged).toJson().toStdString();
    EXPECT_TRUE(logged[0]["dropped"].toBool());
    const ApiResult session = live->run("ClassroomSession", {{"id", sessionId}});
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(session.data["classSession"]["roomLocked"], false);

    // Pressed again, it runs once.
    const ApiResult again = live->run(command, {{"sessionId", sessionId}, {"locked", true}});
    ASSERT_TRUE(again.ok()) << classifyError(*again.error).message.toStdString();
    EXPECT_EQ(again.data["setRoomLock"]["roomLocked"], true);
    EXPECT_EQ(loggedRequests(control().log(), command).size(), 2);
    EXPECT_TRUE(app.routes.isEmpty());
}

} // namespace
} // namespace vl::api
