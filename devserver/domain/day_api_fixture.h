#pragma once
// The demo school behind a GraphQL engine with the sign-in, day and class-session resolvers, a
// hand-driven clock, requests signed in as one of the demo accounts, and the session notices the
// commands published.
#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "devserver/domain/api_test_support.h"
#include "devserver/domain/class_session_resolvers.h"
#include "devserver/domain/day_resolvers.h"
#include "devserver/domain/demo_school.h"
#include "devserver/domain/request_credentials.h"
#include "devserver/domain/signin_resolvers.h"
#include "devserver/graphql/graphql_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::dev::apitest {

inline qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }
// The instant of a Time value of an answer.
inline std::optional<qint64> instant(const QJsonValue& value) { return parseServerTime(value.toString()); }

class DayApiTest : public ::testing::Test {
protected:
    // A Monday, 10:07:42 at school; the seed's lessons around the clock sit at 07:27, 09:47, 10:47 …
    static constexpr char kStart[] = "2026-09-28T10:07:42+07:00";

    DayApiTest() : engine(loadSchoolSchema()), signIn(store, clock, SystemRandom::instance()) {
        EXPECT_TRUE(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()).isEmpty());
        registerSignInResolvers(engine.registry(), signIn, store);
        registerDayResolvers(engine.registry(), signIn, store, clock);
        registerClassSessionResolvers(engine.registry(), signIn, store, clock, notices);
        notices.setSink([this](const QString& sessionId, const QJsonObject& notice) {
            published.emplace_back(sessionId, notice);
        });
    }

    // Signs in the demo account on its own machine and sends the next requests as that account.
    // Students sign in with the students' app.
    void signInAs(const QString& username, const QString& password, ClientKind client = ClientKind::Web) {
        LoginInput input;
        input.username = username;
        input.password = password;
        input.schoolCode = QStringLiteral("demo");
        input.client = client;
        input.surface = Surface::Classroom;
        input.device = DeviceInput{DevicePlatform::MacOs, QStringLiteral("MacBook")};
        credentials.deviceKey = QStringLiteral("machine-key-of-%1-aaaaaaaaaaaaaaaa").arg(QString(username).replace(u'.', u'-'));
        const LoginAnswer answer = signIn.login(input, credentials.deviceKey);
        const auto* result = std::get_if<LoginResult>(&answer);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, LoginStatus::Ok) << username.toStdString();
        credentials.token = result->sessionToken;
    }
    void signInHuong() { signInAs("huong.nguyen", "Bangxanh2025"); }
    void signInMinh() { signInAs("minh.tran", "Sachvo-2468"); }
    void signInMaiAnh() { signInAs("maianh.bui", "Hocvui-2025"); }  // assistant of 3A and 4A
    void signInHuyen() { signInAs("hs3a02", "bautroi1561", ClientKind::App); }  // a student of 3A
    void signOut() { credentials.token.clear(); }

    // The whole answer {data, errors?} of the client's document.
    QJsonObject run(const QString& operation, const QJsonObject& variables = {}) {
        const gql::GraphqlResponse response =
            engine.handle({clientDocument(operation), operation, variables}, std::any(&credentials));
        EXPECT_EQ(response.outcome, gql::GraphqlOutcome::Executed) << QJsonDocument(response.body).toJson().toStdString();
        return response.body;
    }
    // The root field of an answer that must have no errors.
    QJsonObject field(const QString& operation, const QString& name, const QJsonObject& variables = {}) {
        const QJsonObject body = run(operation, variables);
        EXPECT_FALSE(body.contains("errors")) << operation.toStdString() << " "
                                              << QJsonDocument(body).toJson().toStdString();
        return body.value("data").toObject().value(name).toObject();
    }
    // extensions.code and extensions.reason of the first error ("" when none).
    static std::pair<QString, QString> refusal(const QJsonObject& body) {
        const QJsonObject extensions =
            body.value("errors").toArray().first().toObject().value("extensions").toObject();
        return {extensions.value("code").toString(), extensions.value("reason").toString()};
    }

    void setNow(const char* iso) { clock.setWallMs(at(iso)); }

    testing::FakeClock clock{at(kStart)};
    SchoolStore store;
    gql::GraphqlEngine engine;
    SignIn signIn;
    SessionNotices notices;
    std::vector<std::pair<QString, QJsonObject>> published;  // (session, notice), in order
    RequestCredentials credentials{QString(), QStringLiteral("machine-key-nobody-aaaaaaaaaaaaaaaa"),
                                   QStringLiteral("127.0.0.1:58081")};
};

// The lesson of `subjectId` in a myDay answer (the first one), or an empty object.
inline QJsonObject lessonOf(const QJsonObject& day, const QString& subjectId) {
    for (const QJsonValue& lesson : day.value("lessons").toArray())
        if (lesson.toObject().value("subjectId").toString() == subjectId) return lesson.toObject();
    return {};
}

} // namespace vl::dev::apitest
