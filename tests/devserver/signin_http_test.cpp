// Sign-in over real sockets with the client's own documents and headers, for every status the
// demo school can give.
#include "tests/devserver/devserver_suite.h"
#include "tests/devserver/school_client.h"

#include <QRegularExpression>
#include <functional>

using namespace vl::testing;

namespace {

// Fixture for sign-in tests. Each test makes its own SchoolClient from server().graphqlUrl(), so a
// client's device key and token belong to one test alone.
class SignInOverHttp : public DevServerSuite {
protected:
    // Always signs in to the "demo" school. `kind` becomes the loginVariables client value, so the
    // same account can be tried as "WEB" and as "APP". The answer is sent with whatever token and
    // device key the client holds at that moment.
    ApiAnswer login(SchoolClient& client, const QString& username, const QString& password,
                    const QString& kind = QStringLiteral("WEB")) {
        return client.run("ClassroomLogin", SchoolClient::loginVariables(username, password, "demo", kind));
    }
    // Missing data or login members give an empty object. Its status then reads as an empty
    // string, so the status EXPECTs fail instead of the test crashing.
    static QJsonObject loginResult(const ApiAnswer& answer) { return answer.data().value("login").toObject(); }
};

// Anchored match of exactly 43 base64url characters, the unpadded length of 32 bytes (32 × 8 / 6 =
// 42.67, rounded up to 43). A padded token, or one using '+' or '/', does not match.
bool isBase64UrlToken(const QString& text) {
    return QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(text).hasMatch();
}

// Each case uses a fresh client, so every row starts with a new device key and no token.
TEST_F(SignInOverHttp, EachStatusOfTheDemoAccounts) {
    struct Case {
        QString username;
        QString password;
        QString client;
        QString status;
        // Optional extra checks on the login result; an empty function is skipped in the loop.
        std::function<void(const QJsonObject&)> check;
    };
    // Every row expects its status inside a normal answer. The padded, mixed-case spelling of a
    // valid name is expected to get OK. A locked account and an unknown name both get
    // INVALID_CREDENTIALS. The same teacher is refused as "APP".
    const Case cases[] = {
        {"huong.nguyen", "Bangxanh2025", "WEB", "OK",
         [](const QJsonObject& r) {
             // The token must look like a 43-character base64url value, and the viewer must belong
             // to the demo school.
             EXPECT_TRUE(isBase64UrlToken(r.value("sessionToken").toString()));
             EXPECT_EQ(r.value("viewer").toObject().value("fullName").toString(), "Nguyễn Thị Thanh Hương");
             EXPECT_EQ(r.value("viewer").toObject().value("school").toObject().value("code").toString(), "demo");
         }},
        {"  Huong.Nguyen ", "Bangxanh2025", "WEB", "OK", {}},
        {"lan.nguyen", "Vln-4827-qx", "WEB", "PASSWORD_CHANGE_REQUIRED",
         [](const QJsonObject& r) {
             // A password change is pending: a ticket is handed out, but no session token is.
             EXPECT_FALSE(r.value("passwordChangeTicket").toString().isEmpty());
             EXPECT_TRUE(r.value("sessionToken").isNull());
             EXPECT_EQ(r.value("pendingAccount").toObject().value("kind").toString(), "TEACHER");
         }},
        {"hai.pham", "Phanmau#2024", "WEB", "DEVICE_LIMIT_REACHED",
         [](const QJsonObject& r) {
             // The device limit lists the account's two other devices and marks the device asking
             // as the current one.
             const QJsonObject limit = r.value("deviceLimit").toObject();
             EXPECT_FALSE(limit.value("ticket").toString().isEmpty());
             EXPECT_EQ(limit.value("others").toArray().size(), 2);
             EXPECT_TRUE(limit.value("current").toObject().value("current").toBool());
         }},
        {"huong.nguyen", "wrong-password", "WEB", "INVALID_CREDENTIALS",
         [](const QJsonObject& r) { EXPECT_TRUE(r.value("sessionToken").isNull()); }},
        {"nobody", "Bangxanh2025", "WEB", "INVALID_CREDENTIALS", {}},
        {"quang.le", "Daycot-7788", "WEB", "INVALID_CREDENTIALS", {}},  // locked: told apart from nothing
        {"trang.le", "Sotay-2025", "WEB", "NOT_CONSOLE_ACCOUNT", {}},
        {"ph.hung", "Giadinh-2025", "WEB", "NOT_CONSOLE_ACCOUNT", {}},
        {"hs3a02", "bautroi1561", "WEB", "STUDENT_USE_APP", {}},
        {"huong.nguyen", "Bangxanh2025", "APP", "APP_STUDENTS_ONLY", {}},
    };
    for (const Case& c : cases) {
        // The same username appears in several rows, so failures are labelled with the client kind
        // too.
        SCOPED_TRACE((c.username + " / " + c.client).toStdString());
        SchoolClient client(server().graphqlUrl());
        const ApiAnswer answer = login(client, c.username, c.password, c.client);
        // ASSERT returns from the whole test body, so an unexpected HTTP status skips the
        // remaining rows.
        ASSERT_EQ(answer.status, 200) << answer.rawBody.toStdString();
        // Refusals come back as login statuses, not as GraphQL errors.
        EXPECT_FALSE(answer.body.contains("errors")) << answer.rawBody.toStdString();
        const QJsonObject result = loginResult(answer);
        EXPECT_EQ(result.value("status").toString(), c.status);
        if (c.check) c.check(result);
    }
}

// Each of the five wrong attempts is still INVALID_CREDENTIALS. The sixth attempt, with the right
// password, is answered RATE_LIMITED and carries no token.
TEST_F(SignInOverHttp, RepeatedWrongPasswordsLockOutEvenTheRightOne) {
    SchoolClient client(server().graphqlUrl());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginResult(login(client, "khoa.do", "Sai-mat-khau")).value("status").toString(),
                  "INVALID_CREDENTIALS");
    const QJsonObject blocked = loginResult(login(client, "khoa.do", "Maytinh-909"));
    EXPECT_EQ(blocked.value("status").toString(), "RATE_LIMITED");
    EXPECT_TRUE(blocked.value("sessionToken").isNull());
    // The block is per name: another teacher still gets in.
    EXPECT_EQ(loginResult(login(client, "minh.tran", "Sachvo-2468")).value("status").toString(), "OK");
}

// Without a token, me and signedOutReason are both null. After logout, the old token gives a null
// me with the reason LOGOUT, which tells "signed out" apart from "never signed in".
TEST_F(SignInOverHttp, MeBeforeAndAfterSignInAndAfterSignOut) {
    SchoolClient client(server().graphqlUrl());
    const ApiAnswer before = client.run("ClassroomMe");
    ASSERT_EQ(before.status, 200) << before.rawBody.toStdString();
    EXPECT_TRUE(before.data().value("me").isNull());
    EXPECT_TRUE(before.data().value("signedOutReason").isNull());

    const QJsonObject result = loginResult(login(client, "huong.nguyen", "Bangxanh2025"));
    ASSERT_EQ(result.value("status").toString(), "OK");
    // From here on, the client's runs use the new session token.
    client.setToken(result.value("sessionToken").toString());
    const ApiAnswer signedIn = client.run("ClassroomMe");
    const QJsonObject me = signedIn.data().value("me").toObject();
    EXPECT_EQ(me.value("fullName").toString(), "Nguyễn Thị Thanh Hương");
    EXPECT_EQ(me.value("kind").toString(), "TEACHER");
    EXPECT_EQ(me.value("__typename").toString(), "Viewer");
    EXPECT_TRUE(signedIn.data().value("signedOutReason").isNull());

    const ApiAnswer logout = client.run("ClassroomLogout");
    EXPECT_EQ(logout.data().value("logout").toBool(), true);
    const ApiAnswer after = client.run("ClassroomMe");  // still with the old token
    EXPECT_TRUE(after.data().value("me").isNull());
    EXPECT_EQ(after.data().value("signedOutReason").toString(), "LOGOUT");
}

// The same ticket is sent twice. A refused new password does not use it up, and the second,
// accepted password signs the user in.
TEST_F(SignInOverHttp, FirstPasswordRefusedThenSet) {
    SchoolClient client(server().graphqlUrl());
    const QJsonObject pending = loginResult(login(client, "lan.nguyen", "Vln-4827-qx"));
    const QString ticket = pending.value("passwordChangeTicket").toString();
    ASSERT_FALSE(ticket.isEmpty());

    const QJsonObject refused =
        client.run("ClassroomCompleteFirstPassword", {{"input", QJsonObject{{"ticket", ticket}, {"newPassword", "LanLan12345"}}}})
            .data()
            .value("completeFirstPasswordChange")
            .toObject();
    // A refusal is expected to list at least one field error.
    EXPECT_EQ(refused.value("status").toString(), "INVALID_NEW_PASSWORD");
    EXPECT_FALSE(refused.value("fieldErrors").toArray().isEmpty());

    const QJsonObject done =
        client.run("ClassroomCompleteFirstPassword", {{"input", QJsonObject{{"ticket", ticket}, {"newPassword", "Sachmoi-2468x"}}}})
            .data()
            .value("completeFirstPasswordChange")
            .toObject();
    ASSERT_EQ(done.value("status").toString(), "OK");
    client.setToken(done.value("sessionToken").toString());
    EXPECT_EQ(client.run("ClassroomMe").data().value("me").toObject().value("fullName").toString(), "Nguyễn Thị Lan");
}

// The first account resolves its device limit by naming its first other device. The second account
// shows that a ticket becomes stale by moving the server's clock, not by waiting.
TEST_F(SignInOverHttp, DeviceLimitResolvedAndATicketThatExpiredOnTheServerClock) {
    SchoolClient client(server().graphqlUrl());
    const QJsonObject limit = loginResult(login(client, "hai.pham", "Phanmau#2024")).value("deviceLimit").toObject();
    const QString other = limit.value("others").toArray().first().toObject().value("id").toString();
    const QJsonObject resolved = client.run("ClassroomResolveDeviceLimit", {{"ticket", limit.value("ticket")}, {"deviceId", other}})
                                     .data()
                                     .value("resolveDeviceLimit")
                                     .toObject();
    EXPECT_EQ(resolved.value("status").toString(), "OK");
    EXPECT_TRUE(isBase64UrlToken(resolved.value("sessionToken").toString()));

    // A separate client with its own device key, for a second account that also hits the device
    // limit.
    SchoolClient late(server().graphqlUrl());
    const QJsonObject second = loginResult(login(late, "thu.vo", "Kinhlup-135")).value("deviceLimit").toObject();
    ASSERT_FALSE(second.value("ticket").toString().isEmpty());
    // 6 × 60'000 = 360'000 ms, one minute past the ticket's lifetime.
    ASSERT_TRUE(control().shiftClock(6 * 60'000)) << control().errorString().toStdString();  // tickets last 5 minutes
    const QJsonObject expired =
        late.run("ClassroomResolveDeviceLimit",
                 {{"ticket", second.value("ticket")},
                  {"deviceId", second.value("others").toArray().first().toObject().value("id")}})
            .data()
            .value("resolveDeviceLimit")
            .toObject();
    EXPECT_EQ(expired.value("status").toString(), "TICKET_EXPIRED");
}

// The control API ends sessions directly. Each call is expected to report exactly one session
// affected, and me then gives the matching signedOutReason.
TEST_F(SignInOverHttp, SessionsEndedByTheSchoolAreRefusedWithTheirReason) {
    SchoolClient client(server().graphqlUrl());
    client.setToken(loginResult(login(client, "huong.nguyen", "Bangxanh2025")).value("sessionToken").toString());
    // The device key is base64url ASCII, so reading it as Latin-1 keeps it unchanged.
    ASSERT_EQ(control().revokeSessions("huong.nguyen", "PASSWORD_RESET", QString::fromLatin1(client.deviceKey())), 1);
    const ApiAnswer me = client.run("ClassroomMe");
    EXPECT_TRUE(me.data().value("me").isNull());
    EXPECT_EQ(me.data().value("signedOutReason").toString(), "PASSWORD_RESET");

    SchoolClient second(server().graphqlUrl());
    second.setToken(loginResult(login(second, "minh.tran", "Sachvo-2468")).value("sessionToken").toString());
    ASSERT_EQ(control().expireSessions("minh.tran"), 1);
    const ApiAnswer expired = second.run("ClassroomMe");
    EXPECT_TRUE(expired.data().value("me").isNull());
    EXPECT_EQ(expired.data().value("signedOutReason").toString(), "EXPIRED");
}

// Without an extra header, the client's own "w-" id comes back unchanged in the answer.
TEST_F(SignInOverHttp, RequestIdsAreKeptWhenValidAndMadeOtherwise) {
    SchoolClient client(server().graphqlUrl());
    const ApiAnswer ours = client.run("ClassroomMe");
    EXPECT_TRUE(ours.sentRequestId.startsWith("w-"));
    EXPECT_EQ(ours.requestId, ours.sentRequestId);

    struct Case {
        QByteArray sent;
        bool kept;
    };
    // Kept ids: one using '.', '_', ':' and '-', and one of 128 characters. Replaced ids: 129
    // characters, the 5-character "short", one with a space, and one with non-ASCII letters.
    const Case cases[] = {
        {"abc.DEF_1:2-3", true},
        {QByteArray(128, 'a'), true},
        {QByteArray(129, 'a'), false},
        {"short", false},
        {"w-has space", false},
        {"w-ünïcode-id", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        const ApiAnswer answer = client.run("ClassroomMe", {}, {{"X-Request-ID", c.sent}});
        EXPECT_EQ(answer.status, 200);
        if (c.kept) {
            EXPECT_EQ(answer.requestId, c.sent);
        } else {
            EXPECT_NE(answer.requestId, c.sent);
            // A replacement id is checked only for differing from the sent one and being at least
            // 8 bytes long.
            EXPECT_GE(answer.requestId.size(), 8);
        }
    }
}

// Three refusals, each checked for where its code appears: an in-band error code, an HTTP status,
// and a false mutation result.
TEST_F(SignInOverHttp, RefusalsCarryTheirCodes) {
    // An empty QByteArray replaces the default newDeviceKey(), so this client has no device key.
    SchoolClient noDevice(server().graphqlUrl(), QByteArray());
    const ApiAnswer missingKey = noDevice.run("ClassroomLogin", SchoolClient::loginVariables("huong.nguyen", "Bangxanh2025"));
    EXPECT_EQ(missingKey.status, 200);
    EXPECT_EQ(missingKey.errorCode(), "BAD_REQUEST");
    EXPECT_EQ(missingKey.errorReason(), "DEVICE_KEY_MISSING");

    SchoolClient client(server().graphqlUrl());
    // With X-Requested-With as an extra header, the refusal is the HTTP status 403 itself, with
    // the code FORBIDDEN.
    const ApiAnswer noGuard = client.run("ClassroomMe", {}, {{"X-Requested-With", "XMLHttpRequest"}});
    EXPECT_EQ(noGuard.status, 403);
    EXPECT_EQ(noGuard.errorCode(), "FORBIDDEN");

    client.setToken("not-a-token-the-school-knows");
    const ApiAnswer logout = client.run("ClassroomLogout");
    EXPECT_EQ(logout.status, 200);
    // toBool(true) makes a missing logout field fail here rather than pass as false.
    EXPECT_EQ(logout.data().value("logout").toBool(true), false);
}

} // namespace
