// The test-control API over real sockets: delays, holds, forced answers, dropped connections and
// the request log, as other suites use them.
#include "tests/devserver/devserver_suite.h"
#include "tests/devserver/school_client.h"

#include "common/http/testing/http_test_client.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace vl::testing;

namespace {

// Fixture for tests that drive the control endpoints of the shared suite process; its helpers sign
// in, find the open lesson and search the request log.
class ControlOverHttp : public DevServerSuite {
protected:
    // Runs the login operation and stores the returned session token on the client, so later calls
    // send it as a bearer header; a failed login yields an empty token, which callers assert
    // against.
    QString signIn(SchoolClient& client, const QString& username, const QString& password) {
        const ApiAnswer answer = client.run("ClassroomLogin", SchoolClient::loginVariables(username, password));
        const QString token = answer.data().value("login").toObject().value("sessionToken").toString();
        client.setToken(token);
        return token;
    }
    // The session of the demo teacher's lesson that is running when the school starts.
    static QString runningSessionId(SchoolClient& client) {
        // Looks for the lesson with subject "mon-3a-tv" whose entry is OPEN; an empty id comes
        // back when none matches, so callers must check it before use.
        const ApiAnswer day = client.run("ClassroomMyDay");
        for (const QJsonValue& lesson : day.data().value("myDay")["lessons"].toArray())
            if (lesson["subjectId"].toString() == "mon-3a-tv" && lesson["entry"]["state"].toString() == "OPEN")
                return lesson["entry"]["sessionId"].toString();
        return {};
    }
    static QJsonObject lastEntry(const QJsonArray& log, const QString& operation) {
        // Walks the log from the end so the newest entry for the operation wins; an empty object
        // means the operation was never logged, and its fields then read as zero or false.
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log[i].toObject().value("operationName").toString() == operation) return log[i].toObject();
        return {};
    }
};

// Calls the reset endpoint directly rather than through the control helper, with a fixed secret
// header value, and expects the server to refuse it with 403.
TEST_F(ControlOverHttp, RefusedWithoutTheSecret) {
    QNetworkAccessManager nam;
    QNetworkRequest request(server().controlUrl("reset"));
    request.setRawHeader("X-Control-Secret", QByteArray(64, '0'));
    QNetworkReply* reply = nam.post(request, QByteArray("{}"));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The 30-second timer bounds the wait, so a server that never answers fails the status check
    // instead of hanging the test.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
    delete reply;
}

TEST_F(ControlOverHttp, DelayedAnswerTakesAtLeastTheDelay) {
    // Asks the server to hold back the ClassroomMe answer by 300 ms; the log's durationMs for that
    // request must then be at least 300.
    ASSERT_TRUE(control().delay("ClassroomMe", 300, 1));
    SchoolClient client(server().graphqlUrl());
    EXPECT_EQ(client.run("ClassroomMe").status, 200);
    EXPECT_GE(lastEntry(control().log(), "ClassroomMe").value("durationMs").toInteger(), 300);
}

TEST_F(ControlOverHttp, HeldRequestWaitsForReleaseWhileOthersAreAnswered) {
    ASSERT_TRUE(control().hold("ClassroomMe"));
    SchoolClient client(server().graphqlUrl());
    // send returns at once without waiting, so this request stays pending while the rest of the
    // test runs.
    QNetworkReply* held = client.send("ClassroomMe");
    // Confirms the server has actually received and parked the request; without this, the
    // isFinished check below could pass only because the request had not arrived yet.
    ASSERT_TRUE(control().waitUntilHeld("ClassroomMe")) << control().errorString().toStdString();

    // A different operation on the same client is answered while ClassroomMe is held, so a hold
    // stops only the operation it names.
    const ApiAnswer other = client.run("ClassroomSchoolByCode", {{"code", "demo"}});
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.data().value("schoolByCode").toObject().value("code").toString(), "demo");
    EXPECT_FALSE(held->isFinished());

    // release reports how many parked requests it let go; exactly one was held here.
    EXPECT_EQ(control().release("ClassroomMe"), 1);
    const ApiAnswer released = SchoolClient::wait(held);
    EXPECT_EQ(released.status, 200);
    EXPECT_TRUE(released.data().contains("me"));
}

TEST_F(ControlOverHttp, ForcedStatusAndGraphqlError) {
    SchoolClient client(server().graphqlUrl());
    // Forces the next ClassroomMe answer to HTTP 502; the forced answer still echoes the request
    // id the client sent.
    ASSERT_TRUE(control().failWithStatus("ClassroomMe", 502, 1));
    const ApiAnswer status = client.run("ClassroomMe");
    EXPECT_EQ(status.status, 502);
    EXPECT_EQ(status.requestId, status.sentRequestId);
    EXPECT_EQ(client.run("ClassroomMe").status, 200);  // once only

    // A forced GraphQL error arrives as HTTP 200 with null data and an error carrying the code,
    // the reason and the extra extension field.
    ASSERT_TRUE(control().failWithError("ClassroomMe", "UNAUTHENTICATED", "SESSION_REVOKED",
                                        {{"revokedReason", "password_reset"}}));
    const ApiAnswer error = client.run("ClassroomMe");
    EXPECT_EQ(error.status, 200);
    EXPECT_TRUE(error.body.value("data").isNull());
    EXPECT_EQ(error.errorCode(), "UNAUTHENTICATED");
    EXPECT_EQ(error.errorReason(), "SESSION_REVOKED");
    EXPECT_EQ(error.firstError().value("extensions").toObject().value("revokedReason").toString(), "password_reset");
    // Other operations are untouched.
    EXPECT_EQ(client.run("ClassroomSchoolByCode", {{"code", "demo"}}).errorCode(), "");
}

TEST_F(ControlOverHttp, DroppedConnectionGetsNoAnswer) {
    ASSERT_TRUE(control().dropConnection("ClassroomMe"));
    // The body is built by hand because it goes out over a raw socket, where a close with no bytes
    // received can be observed directly.
    const QByteArray body = QJsonDocument(QJsonObject{{"operationName", "ClassroomMe"},
                                                      {"query", operationDocument("ClassroomMe")}})
                                .toJson(QJsonDocument::Compact);
    RawHttpClient raw;
    ASSERT_TRUE(raw.connectTo(server().port()));
    // The headers mirror what SchoolClient sends: the guard header, a fresh device key and an
    // exact Content-Length, so the request is accepted and reaches the drop rule.
    raw.send("POST /edu/graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "X-Requested-With: velinora\r\nX-Velinora-Device: " + newDeviceKey() + "\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The server closed the socket, nothing was read, and the log marks the request as dropped.
    EXPECT_TRUE(raw.waitForClose());
    EXPECT_TRUE(raw.pending().isEmpty());
    EXPECT_TRUE(lastEntry(control().log(), "ClassroomMe").value("dropped").toBool());
}

// A session's microphone policy and its version.
struct Policy {
    // Together with the version, this lets one comparison tell whether a command changed the
    // stored session.
    QString policy;
    int version = 0;
    // The defaulted comparison matches on both fields; PrintTo makes gtest show a mismatch as, for
    // example, "OPEN v5".
    bool operator==(const Policy&) const = default;
};
void PrintTo(const Policy& p, std::ostream* os) { *os << p.policy.toStdString() << " v" << p.version; }

// Every setMicPolicy that changes the policy moves the session's policy version on, so the policy
// and its version tell whether a repeated command ran again.
TEST_F(ControlOverHttp, AMutationSentAgainWithItsRequestIdGetsItsFirstAnswerAndDoesNotRunAgain) {
    SchoolClient client(server().graphqlUrl());
    ASSERT_FALSE(signIn(client, "huong.nguyen", "Bangxanh2025").isEmpty());
    const QString sessionId = runningSessionId(client);
    ASSERT_FALSE(sessionId.isEmpty());
    const QString command = "ClassroomSetMicPolicy";
    // Attaches an explicit X-Request-ID; SchoolClient::send applies extra headers after its own
    // fresh id, so this value replaces it.
    auto send = [&](SchoolClient& sender, const char* policy, const QByteArray& id) {
        return sender.send(command, {{"sessionId", sessionId}, {"policy", policy}}, {{"X-Request-ID", id}});
    };
    auto policyOf = [](const QJsonValue& session) {
        return Policy{session["micPolicy"].toString(), session["micPolicyVersion"].toInt()};
    };
    // answered reads the policy from a mutation's own answer, while current fetches the session
    // afresh, so it shows the stored state rather than a replayed answer.
    auto answered = [&](const ApiAnswer& a) {
        const QJsonObject data = a.data();
        return policyOf(data["setMicPolicy"]["session"]);
    };
    auto current = [&] {
        const QJsonObject data = client.run("ClassroomSession", {{"id", sessionId}}).data();
        return policyOf(data["classSession"]);
    };

    // This id is kept so the same press can be sent again below.
    const QByteArray id = newRequestId();
    const ApiAnswer first = SchoolClient::wait(send(client, "LOCKED", id));
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(first.body.value("errors").isUndefined()) << first.rawBody.toStdString();
    const Policy locked = answered(first);
    ASSERT_EQ(locked.policy, "LOCKED");
    // A new id runs normally: if LOCKED came back at v4, this answer must be OPEN at v5.
    const ApiAnswer opening = SchoolClient::wait(send(client, "OPEN", newRequestId()));  // another press runs
    const Policy open = answered(opening);
    ASSERT_EQ(open, (Policy{"OPEN", locked.version + 1}));

    // The first press again: its first answer, and the microphones stay open.
    const ApiAnswer repeat = SchoolClient::wait(send(client, "LOCKED", id));
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.rawBody.toStdString(), first.rawBody.toStdString());
    EXPECT_EQ(repeat.requestId, id);
    EXPECT_EQ(current(), open);

    // The same id from another sign-in session is that sender's own command: it runs.
    SchoolClient other(server().graphqlUrl());
    // A second sign-in for the same account counts as a separate sender, so the reused id runs and
    // moves the version one past OPEN's.
    ASSERT_FALSE(signIn(other, "huong.nguyen", "Bangxanh2025").isEmpty());
    const Policy otherLocked = answered(SchoolClient::wait(send(other, "LOCKED", id)));
    EXPECT_EQ(otherLocked, (Policy{"LOCKED", open.version + 1}));

    // A repeat that overtakes the held first copy runs; the first copy, released later, gives the
    // repeat's answer instead of running once more.
    ASSERT_TRUE(control().hold(command, 1));
    const QByteArray heldId = newRequestId();
    QNetworkReply* held = send(client, "OPEN", heldId);
    ASSERT_TRUE(control().waitUntilHeld(command)) << control().errorString().toStdString();
    // The overtaking copy runs and bumps the version past the other sender's LOCKED.
    const ApiAnswer overtaking = SchoolClient::wait(send(client, "OPEN", heldId));
    ASSERT_EQ(answered(overtaking), (Policy{"OPEN", otherLocked.version + 1}));
    // Locking again afterwards means that, if the held copy ran when released, the stored policy
    // would turn back to OPEN.
    const Policy relocked = answered(SchoolClient::wait(send(client, "LOCKED", newRequestId())));
    ASSERT_EQ(control().release(command), 1);
    const ApiAnswer released = SchoolClient::wait(held);
    EXPECT_EQ(released.rawBody.toStdString(), overtaking.rawBody.toStdString());
    // The released copy answered with the overtaking copy's body and the policy is still LOCKED,
    // so it did not run.
    EXPECT_EQ(current(), relocked);
}

TEST_F(ControlOverHttp, LogShowsOperationsButNoSecrets) {
    // Clears earlier entries so the secrets checks below see only this test's requests.
    ASSERT_TRUE(control().clearLog());
    SchoolClient client(server().graphqlUrl());
    const QString token = signIn(client, "huong.nguyen", "Bangxanh2025");
    ASSERT_FALSE(token.isEmpty());
    ASSERT_EQ(client.run("ClassroomMe").status, 200);

    const QJsonArray log = control().log();
    const QByteArray text = QJsonDocument(log).toJson();
    // None of the secret values sent (session token, password, device key, control secret) may
    // appear anywhere in the serialised log.
    EXPECT_FALSE(text.contains(token.toUtf8()));
    EXPECT_FALSE(text.contains("Bangxanh2025"));
    EXPECT_FALSE(text.contains(client.deviceKey()));
    EXPECT_FALSE(text.contains(server().controlSecret()));

    const QJsonObject login = lastEntry(log, "ClassroomLogin");
    EXPECT_EQ(login.value("method").toString(), "POST");
    EXPECT_EQ(login.value("path").toString(), "/edu/graphql");
    EXPECT_EQ(login.value("status").toInt(), 200);
    const QJsonObject me = lastEntry(log, "ClassroomMe");
    bool sawBearer = false, sawDevice = false;
    // Headers are logged as name and value pairs; names are lowercased before comparing, and the
    // bearer token and device key must appear only as masks.
    for (const QJsonValue& header : me.value("headers").toArray()) {
        const QString name = header[0].toString().toLower();
        if (name == "authorization") sawBearer = header[1].toString() == "Bearer ***";
        if (name == "x-velinora-device") sawDevice = header[1].toString() == "***";
    }
    EXPECT_TRUE(sawBearer);
    EXPECT_TRUE(sawDevice);
    // A logged request has a non-negative duration and a positive timestamp.
    EXPECT_GE(me.value("durationMs").toInteger(), 0);
    EXPECT_GT(me.value("at").toDouble(), 0);
}

} // namespace
