/*
 * Exercises the sign-in resolvers through a full GraphQL engine that is loaded with the school
 * schema and the built-in demo school, while a fake clock holds time fixed. Each test runs named
 * client operations and passes in a RequestCredentials object, which tests change between calls to
 * simulate tokens, device keys and hosts. The cases cover schema registration, school lookups, a
 * login-me-logout cycle, the device-limit and first-password flows, refusals turned into errors,
 * and bearer-token parsing.
 */
#include "devserver/domain/signin_resolvers.h"

#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/domain/api_test_support.h"
#include "devserver/domain/demo_school.h"
#include "devserver/domain/request_credentials.h"
#include "devserver/graphql/graphql_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace vl::dev {
namespace {

using apitest::clientDocument;

class SignInResolversTest : public ::testing::Test {
protected:
    // Members are built in declaration order (clock, store, engine, signIn), so signIn gets an
    // existing store and clock; reordering the fields would break this. An empty list from
    // loadBuiltIn means the demo data loaded without errors.
    SignInResolversTest() : engine(apitest::loadSchoolSchema()), signIn(store, clock, SystemRandom::instance()) {
        EXPECT_TRUE(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()).isEmpty());
        registerSignInResolvers(engine.registry(), signIn, store);
    }

    // The credentials go in as a pointer inside std::any, so changes a test makes to credentials
    // apply to every later run. A failed outcome prints the response body.
    QJsonObject run(const QString& operation, const QJsonObject& variables = {}) {
        const gql::GraphqlResponse response =
            engine.handle({clientDocument(operation), operation, variables}, std::any(&credentials));
        EXPECT_EQ(response.outcome, gql::GraphqlOutcome::Executed) << QJsonDocument(response.body).toJson().toStdString();
        return response.body;
    }

    // Builds a complete login input for the demo school on the CLASSROOM surface from a macOS web
    // client.
    static QJsonObject loginVariables(const QString& username, const QString& password) {
        return {{"input", QJsonObject{{"username", username},
                                      {"password", password},
                                      {"surface", "CLASSROOM"},
                                      {"client", "WEB"},
                                      {"schoolCode", "demo"},
                                      {"device", QJsonObject{{"platform", "MACOS"}, {"label", "MacBook Air"}}}}}};
    }

    testing::FakeClock clock{*parseServerTime(QStringLiteral("2026-09-28T10:07:42+07:00"))};
    SchoolStore store;
    gql::GraphqlEngine engine;
    SignIn signIn;
    // The token starts empty, so the fixture begins signed out. The host is a loopback address
    // that matches no school.
    RequestCredentials credentials{QString(), QStringLiteral("machine-key-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), QStringLiteral("127.0.0.1:58081")};
};

TEST_F(SignInResolversTest, EveryRegistrationMatchesTheSchema) {
    // Fails if any registered resolver names a type or field that the schema lacks.
    EXPECT_TRUE(engine.registry().unknownRegistrations(engine.schema()).isEmpty());
}

TEST_F(SignInResolversTest, SchoolLookups) {
    // A leading space and upper case still resolve to the school whose code is "demo".
    const QJsonObject found = run("ClassroomSchoolByCode", {{"code", " DEMO"}}).value("data").toObject();
    const QJsonObject school = found.value("schoolByCode").toObject();
    EXPECT_EQ(school.value("code").toString(), "demo");
    EXPECT_EQ(school.value("__typename").toString(), "School");
    EXPECT_TRUE(school.value("logoUrl").toString().startsWith("/edu/school-logo/demo?v="));
    EXPECT_TRUE(run("ClassroomSchoolByCode", {{"code", "khong-co"}}).value("data").toObject().value("schoolByCode").isNull());

    // The fixture's default host matches no school, so the result is null until the host is
    // switched to the demo domain.
    EXPECT_TRUE(run("ClassroomSchoolByHost").value("data").toObject().value("schoolByHost").isNull());
    credentials.host = "demo.velinora.vn";
    EXPECT_EQ(run("ClassroomSchoolByHost").value("data").toObject().value("schoolByHost").toObject().value("name").toString(),
              QStringLiteral("Trường Tiểu học Velinora Demo"));
}

TEST_F(SignInResolversTest, SignInReadMeAndSignOut) {
    // With an empty token, both "me" and "signedOutReason" come back null.
    const QJsonObject me0 = run("ClassroomMe").value("data").toObject();
    EXPECT_TRUE(me0.value("me").isNull());
    EXPECT_TRUE(me0.value("signedOutReason").isNull());

    const QJsonObject login = run("ClassroomLogin", loginVariables("huong.nguyen", "Bangxanh2025"))
                                  .value("data").toObject().value("login").toObject();
    EXPECT_EQ(login.value("status").toString(), "OK");
    // The session token is saved into the credentials so the later "me" and "logout" runs are
    // authenticated.
    credentials.token = login.value("sessionToken").toString();
    EXPECT_EQ(login.value("viewer").toObject().value("school").toObject().value("code").toString(), "demo");
    EXPECT_EQ(login.value("fieldErrors").toArray().size(), 0);

    const QJsonObject me = run("ClassroomMe").value("data").toObject();
    EXPECT_EQ(me.value("me").toObject().value("givenName").toString(), QStringLiteral("Hương"));
    EXPECT_EQ(me.value("me").toObject().value("kind").toString(), "TEACHER");
    EXPECT_TRUE(me.value("signedOutReason").isNull());

    // Logout succeeds once, after which signedOutReason reads LOGOUT; a second logout with the
    // same token returns false.
    EXPECT_TRUE(run("ClassroomLogout").value("data").toObject().value("logout").toBool());
    const QJsonObject after = run("ClassroomMe").value("data").toObject();
    EXPECT_TRUE(after.value("me").isNull());
    EXPECT_EQ(after.value("signedOutReason").toString(), "LOGOUT");
    EXPECT_FALSE(run("ClassroomLogout").value("data").toObject().value("logout").toBool());
}

TEST_F(SignInResolversTest, DeviceLimitAndFirstPassword) {
    // In the demo data this account already has two other devices against a limit of 2, so login
    // returns a ticket and a device list instead of a session.
    const QJsonObject limit = run("ClassroomLogin", loginVariables("hai.pham", "Phanmau#2024"))
                                  .value("data").toObject().value("login").toObject();
    EXPECT_EQ(limit.value("status").toString(), "DEVICE_LIMIT_REACHED");
    const QJsonObject deviceLimit = limit.value("deviceLimit").toObject();
    EXPECT_EQ(deviceLimit.value("maxDevices").toInt(), 2);
    EXPECT_TRUE(deviceLimit.value("current").toObject().value("current").toBool());
    const QJsonArray others = deviceLimit.value("others").toArray();
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].toObject().value("__typename").toString(), "Device");
    EXPECT_TRUE(parseServerTime(others[0].toObject().value("lastSeenAt").toString()));

    // Resolves the limit by signing out the second listed device, using the ticket from the
    // refused login.
    const QJsonObject resolved =
        run("ClassroomResolveDeviceLimit", {{"ticket", deviceLimit.value("ticket")}, {"deviceId", others[1].toObject().value("id")}})
            .value("data").toObject().value("resolveDeviceLimit").toObject();
    EXPECT_EQ(resolved.value("status").toString(), "OK");

    credentials.deviceKey = QStringLiteral("another-machine-aaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const QJsonObject pending = run("ClassroomLogin", loginVariables("lan.nguyen", "Vln-4827-qx"))
                                    .value("data").toObject().value("login").toObject();
    EXPECT_EQ(pending.value("status").toString(), "PASSWORD_CHANGE_REQUIRED");
    EXPECT_EQ(pending.value("pendingAccount").toObject().value("givenName").toString(), "Lan");
    // The new password "lan" gives three field errors; the third names both the family name and
    // the given name it contains.
    const QJsonObject weak =
        run("ClassroomCompleteFirstPassword",
            {{"input", QJsonObject{{"ticket", pending.value("passwordChangeTicket")}, {"newPassword", "lan"}}}})
            .value("data").toObject().value("completeFirstPasswordChange").toObject();
    EXPECT_EQ(weak.value("status").toString(), "INVALID_NEW_PASSWORD");
    const QJsonArray errors = weak.value("fieldErrors").toArray();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[2].toObject().value("message").toString(),
              QStringLiteral("Mật khẩu đang chứa họ “Nguyễn” hoặc tên “Lan” — đổi phần đó rồi bấm Lưu lại."));
}

TEST_F(SignInResolversTest, RefusalsBecomeErrorsWithReasons) {
    // With no device key, login is refused; the refusal reaches the client as a null data field
    // plus an error whose extensions carry the code and reason.
    credentials.deviceKey.clear();
    const QJsonObject body = run("ClassroomLogin", loginVariables("huong.nguyen", "Bangxanh2025"));
    EXPECT_TRUE(body.value("data").isNull());
    const QJsonObject extensions = body.value("errors").toArray().at(0).toObject().value("extensions").toObject();
    EXPECT_EQ(extensions.value("code").toString(), "BAD_REQUEST");
    EXPECT_EQ(extensions.value("reason").toString(), "DEVICE_KEY_MISSING");
}

// Shows the rules: the scheme is case-insensitive and surrounding spaces are trimmed, while
// another scheme, a missing token, an empty header or a token containing a space all give an empty
// string.
TEST(RequestCredentials, BearerTokens) {
    struct Row {
        const char* header;
        const char* token;
    } rows[] = {{"Bearer abc-DEF_123", "abc-DEF_123"}, {"bearer  xyz ", "xyz"}, {"Basic abc", ""},
                {"Bearer", ""},                        {"", ""},             {"Bearer a b", ""}};
    for (const Row& r : rows) EXPECT_EQ(bearerToken(QString::fromLatin1(r.header)), QString::fromLatin1(r.token)) << r.header;
}

} // namespace
} // namespace vl::dev
