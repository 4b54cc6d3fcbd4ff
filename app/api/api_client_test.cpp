/*
 * Tests ApiClient against the ClientRig fixture: a fake transport that records what is sent and
 * answers on demand, a shell whose calls (such as "secret_get") are counted and can be made to
 * fail, a controllable clock and credentials. Requests queue until the credential read settles.
 * They then go out with their headers, and their answers pass the AnswerGuard before being
 * delivered. The tests also cover when the SessionLostHooks fire, and that they fire once per lost
 * session. Most tests follow the same order: execute, settle(shell) so credentials are read and
 * requests sent, then answer by index into transport.sent().
 */
#include "app/api/api_client.h"

#include "app/api/testing/client_rig.h"
#include "app/bridge/testing/capture.h"
#include "common/guarded.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vl::api {
namespace {

using bridge::testing::settle;
using testing::FakeTransport;
using R = SignedOutReason;

// Collects every delivered ApiResult in delivery order, which follows answer order rather than
// execute order; done() captures this, so a Results must outlive any call still pending.
struct Results {
    std::vector<ApiResult> all;
    ApiDone done() {
        return [this](const ApiResult& r) { all.push_back(r); };
    }
};

// Records what the guard saw and marks the data it let through.
class RecordingGuard final : public AnswerGuard {
public:
    // Records issue numbers in the order answers arrive, and marks each data object it sees so
    // tests can check that delivered data is the reviewed one.
    void review(quint64 issue, QJsonObject& data) override {
        issues.push_back(issue);
        data.insert("reviewed", true);
    }
    std::vector<quint64> issues;
};

class ApiClientTest : public ::testing::Test, protected testing::ClientRig {
protected:
    // Hooks are installed before each test; signedOut gets the wire name of each reason and routes
    // each navigation target.
    void SetUp() override { client.setSessionLostHooks(hooks()); }

    // A 15'000 ms client default, so the per-call 5'000 in WithoutATokenNoAuthorization is told
    // apart from it.
    ApiClientConfig config() {
        ApiClientConfig c = clientConfig(&guard);
        c.timeoutMs = 15'000;
        return c;
    }
    SessionLostHooks hooks() {
        SessionLostHooks h;
        h.setSignedOut = [this](R r) { signedOut << wireName(r); };
        h.navigate = [this](const QString& route) { routes << route; };
        return h;
    }

    RecordingGuard guard;
    // Members initialise in declaration order after the ClientRig base, so guard exists when
    // config() takes its address; the hook lambdas capture this and only touch signedOut and
    // routes when they fire later.
    ApiClient client{config()};
    QStringList signedOut;
    QStringList routes;
};

TEST_F(ApiClientTest, EveryRequestCarriesTheHeadersAndNamesItsOperation) {
    Results results;
    client.execute("ClassroomMe", {}, results.done());
    client.execute("ClassroomSession", {{"id", "s-1"}}, results.done());
    EXPECT_EQ(transport.sent().size(), 0u);  // the first requests wait for the one store read
    settle(shell);
    ASSERT_EQ(transport.sent().size(), 2u);
    const int storeReads = shell.count("secret_get");
    EXPECT_EQ(storeReads, 2);  // the token and the device key, once

    // From now on requests go out at once, without touching the credential store.
    for (int i = 0; i < 8; ++i) client.execute("ClassroomMyDay", {{"date", "2026-09-21"}}, results.done());
    // Two earlier requests plus eight more make ten.
    ASSERT_EQ(transport.sent().size(), 10u);
    EXPECT_EQ(shell.count("secret_get"), storeReads);

    QSet<QByteArray> ids;
    // "w-" followed by exactly 32 lowercase hex digits.
    static const QRegularExpression idForm("^w-[0-9a-f]{32}$");
    for (const auto& sent : transport.sent()) {
        SCOPED_TRACE(sent.operationName().toStdString());
        EXPECT_EQ(sent.request.url, QUrl("http://127.0.0.1:1/edu/graphql"));
        EXPECT_EQ(sent.header("X-Requested-With"), "velinora");
        EXPECT_EQ(sent.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(sent.header("X-Velinora-Device"), "dk-1");
        EXPECT_TRUE(sent.header("Cookie").isNull());
        EXPECT_TRUE(idForm.match(QString::fromLatin1(sent.header("X-Request-ID"))).hasMatch());
        ids.insert(sent.header("X-Request-ID"));
        EXPECT_EQ(sent.body.value("query").toString(), client.documents().documentFor(sent.operationName()));
        EXPECT_EQ(sent.request.timeoutMs, 15'000);
    }
    // All ten request ids are distinct.
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(transport.sent()[0].operationName(), "ClassroomMe");
    EXPECT_EQ(transport.sent()[1].variables(), QJsonObject({{"id", "s-1"}}));
}

TEST_F(ApiClientTest, EveryCommandGoesOutAsNotResendableAndEveryOtherQueryAsResendable) {
    // Which is which comes from the operation documents: each of them once. A command is a
    // mutation, or a query whose file is marked "# @command".
    Results results;
    // Every known operation name is sent once with empty variables.
    const QStringList names = client.documents().operationNames();
    for (const QString& name : names) client.execute(name, {}, results.done());
    settle(shell);
    ASSERT_EQ(transport.sent().size(), std::size_t(names.size()));
    int mutations = 0, markedQueries = 0;
    for (const auto& sent : transport.sent()) {
        SCOPED_TRACE(sent.operationName().toStdString());
        // (?m) lets ^ match at each line start, so a mutation after leading comment lines is still
        // found.
        static const QRegularExpression mutationLine("(?m)^\\s*mutation\\b");
        static const QRegularExpression commandLine("(?m)^\\s*#\\s*@command\\b");
        const QString text = sent.body.value("query").toString();
        const bool mutation = mutationLine.match(text).hasMatch();
        const bool marked = commandLine.match(text).hasMatch();
        mutations += mutation;
        // Marked queries are counted only when they are not mutations, so mutations, marked
        // queries and plain queries partition the names checked below.
        markedQueries += marked && !mutation;
        EXPECT_EQ(sent.request.resendable, !mutation && !marked);
    }
    EXPECT_EQ(mutations, client.documents().count(OperationKind::Mutation));
    EXPECT_GT(mutations, 0);
    EXPECT_GT(markedQueries, 0);
    // At least one plain query exists, so the resendable case is exercised too.
    EXPECT_GT(int(names.size()) - mutations - markedQueries, 0);
}

TEST_F(ApiClientTest, WithoutATokenNoAuthorization) {
    shell.secrets.remove("session-token");
    Results results;
    // The per-call timeout replaces the client default for this request only.
    client.execute("ClassroomMe", {}, results.done(), {.timeoutMs = 5'000});
    settle(shell);
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_TRUE(transport.sent()[0].header("Authorization").isNull());
    EXPECT_EQ(transport.sent()[0].header("X-Velinora-Device"), "dk-1");
    EXPECT_EQ(transport.sent()[0].request.timeoutMs, 5'000);
}

TEST_F(ApiClientTest, AnswersPassTheGuardWithTheirIssueNumbers) {
    Results results;
    client.execute("ClassroomSession", {{"id", "a"}}, results.done());
    client.execute("ClassroomSession", {{"id", "b"}}, results.done());
    client.execute("ClassroomRoster", {{"sessionId", "a"}}, results.done());
    settle(shell);
    // Answers arrive out of order: roster (issue 3), then session "a" (issue 1), then a refusal
    // for session "b" with no data, so the guard sees {3, 1}. Issue numbers here follow execute
    // order starting at 1.
    transport.answer(2, FakeTransport::data({{"roster", QJsonArray()}}));
    transport.answer(0, FakeTransport::data({{"classSession", QJsonObject{{"id", "a"}}}}));
    transport.answer(1, FakeTransport::refusal("NOT_FOUND"));  // no data: nothing to review
    EXPECT_EQ(guard.issues, (std::vector<quint64>{3, 1}));
    ASSERT_EQ(results.all.size(), 3u);
    EXPECT_TRUE(results.all[0].data.value("reviewed").toBool());
    EXPECT_TRUE(results.all[1].data.value("reviewed").toBool());
    EXPECT_EQ(classifyError(*results.all[2].error).code, "NOT_FOUND");
}

TEST_F(ApiClientTest, MutationWithoutDataIsTheEmptyResultFailure) {
    Results results;
    client.execute("ClassroomGiveStar", {}, results.done());
    settle(shell);
    // A mutation field that is null counts as no result and becomes the Server empty-result
    // failure.
    transport.answerNext(FakeTransport::data({{"giveStar", QJsonValue::Null}}));
    ASSERT_EQ(results.all.size(), 1u);
    const AppError app = classifyError(*results.all[0].error);
    EXPECT_EQ(app.kind, ErrorClass::Server);
    EXPECT_EQ(app.message, "Máy chủ không trả kết quả");
}

TEST_F(ApiClientTest, NothingIsSentWhenTheCredentialStoreFailsOrTheOperationIsUnknown) {
    // Both the store failure and the unknown operation fail locally as Network, and nothing
    // navigates.
    shell.fail("secret_get", "kho bị khoá");
    Results results;
    client.execute("ClassroomMe", {}, results.done());
    client.execute("ClassroomNoSuchThing", {}, results.done());
    EXPECT_TRUE(results.all.empty());  // never inside the call
    settle(shell);
    EXPECT_EQ(transport.sent().size(), 0u);
    ASSERT_EQ(results.all.size(), 2u);
    for (const auto& r : results.all) EXPECT_EQ(classifyError(*r.error).kind, ErrorClass::Network);
    EXPECT_TRUE(routes.isEmpty());

    // Once the store answers again, the next request rereads it and is sent.
    shell.on("secret_get", {});
    client.execute("ClassroomMe", {}, results.done());
    settle(shell);
    EXPECT_EQ(transport.sent().size(), 1u);
}

TEST_F(ApiClientTest, AStuckCredentialStoreFailsTheRequestAsNetworkAndNeverSignsOut) {
    // The store never answers (an unlock prompt left open): nothing is delivered.
    Results results;
    client.execute("ClassroomMe", {}, results.done());
    client.execute("ClassroomMyDay", {}, results.done());
    // One millisecond before the bound nothing is delivered; at exactly kCredentialReadBoundMs
    // both waiting requests fail.
    time.advance(kCredentialReadBoundMs - 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(results.all.empty());
    time.advance(1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(results.all.size(), 2u);
    for (const auto& r : results.all) EXPECT_EQ(classifyError(*r.error).kind, ErrorClass::Network);
    EXPECT_EQ(transport.sent().size(), 0u);  // never sent as if no token were stored
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_TRUE(signedOut.isEmpty());

    // The late answer changes nothing; the next request reads the store again and goes out.
    settle(shell);
    EXPECT_EQ(results.all.size(), 2u);
    EXPECT_EQ(transport.sent().size(), 0u);
    client.execute("ClassroomMe", {}, results.done());
    settle(shell);
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(transport.sent()[0].header("Authorization"), "Bearer tok-1");
}

TEST_F(ApiClientTest, WhatACallbackThrowsIsReportedOnceAndTheClientGoesOn) {
    std::vector<std::pair<QString, QString>> reports;
    // The sink is process-wide, so it is cleared before reports goes out of scope.
    setCallbackFailureSink([&](const QString& where, const QString& what) { reports.emplace_back(where, what); });
    Results results;
    client.execute("ClassroomMe", {}, [](const ApiResult&) { throw std::runtime_error("the screen broke"); });
    // A non-std::exception throw is reported as "unknown exception". It is reported first because
    // the unknown operation fails during settle, before ClassroomMe is answered.
    client.execute("ClassroomNoSuchThing", {}, [](const ApiResult&) { throw 7; });
    client.execute("ClassroomMyDay", {}, results.done());
    settle(shell);
    // The unknown operation was never sent, so index 0 is ClassroomMe and index 1 is
    // ClassroomMyDay; only the latter reaches results.
    transport.answer(0, FakeTransport::data({{"me", QJsonValue::Null}}));
    transport.answer(1, FakeTransport::data({{"myDay", QJsonValue::Null}}));
    setCallbackFailureSink({});

    using Report = std::pair<QString, QString>;
    EXPECT_EQ(reports, (std::vector<Report>{{"api ClassroomNoSuchThing", "unknown exception"},
                                            {"api ClassroomMe", "the screen broke"}}));
    EXPECT_EQ(results.all.size(), 1u);
}

TEST_F(ApiClientTest, RequestsFailingTogetherLoseTheSessionOnceWithTheFirstReason) {
    Results results;
    client.execute("ClassroomMyDay", {}, results.done());
    client.execute("ClassroomSession", {}, results.done());
    client.execute("ClassroomRoster", {}, results.done());
    settle(shell);
    // The first answer decides: revokedReason password_reset gives PASSWORD_RESET. The later
    // UNAUTHENTICATED and WRONG_SCHOOL_HOST refusals neither navigate nor sign out again, yet all
    // three results are still delivered as Graphql.
    transport.answer(1, FakeTransport::refusal("UNAUTHENTICATED", "revoked",
                                               {{"reason", "SESSION_REVOKED"}, {"revokedReason", "password_reset"}}));
    transport.answer(0, FakeTransport::refusal("UNAUTHENTICATED", "no token"));
    transport.answer(2, FakeTransport::refusal("WRONG_SCHOOL_HOST"));
    EXPECT_EQ(routes, QStringList({"/dang-nhap"}));
    EXPECT_EQ(signedOut, QStringList({"PASSWORD_RESET"}));
    ASSERT_EQ(results.all.size(), 3u);
    for (const auto& r : results.all) EXPECT_EQ(classifyError(*r.error).kind, ErrorClass::Graphql);
    settle(shell);
    // After settling, the session token has been removed from the store.
    EXPECT_FALSE(shell.secrets.contains("session-token"));

    // A request made after the loss carries no token.
    client.execute("ClassroomMe", {}, results.done());
    // No settle is needed: the client already knows there is no token and sends at once.
    EXPECT_TRUE(transport.sent().back().header("Authorization").isNull());
}

TEST_F(ApiClientTest, ALateSessionErrorOfTheOldSessionNeverSignsOutTheNewOne) {
    Results results;
    client.execute("ClassroomMyDay", {}, results.done());  // sent with tok-1
    settle(shell);
    // The refusal below belongs to a request sent with tok-1, so it must not sign out the tok-2
    // session or clear its token.
    credentials.setToken("tok-2");  // signed in again meanwhile
    settle(shell);
    transport.answer(0, FakeTransport::refusal("UNAUTHENTICATED"));
    settle(shell);
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_EQ(shell.secrets.value("session-token"), "tok-2");
    client.execute("ClassroomMe", {}, results.done());
    EXPECT_EQ(transport.sent().back().header("Authorization"), "Bearer tok-2");

    // The new session's own loss still counts.
    transport.answer(1, FakeTransport::refusal("UNAUTHENTICATED"));
    EXPECT_EQ(routes, QStringList({"/dang-nhap"}));
    // A plain UNAUTHENTICATED with no reason maps to EXPIRED.
    EXPECT_EQ(signedOut, QStringList({"EXPIRED"}));
}

TEST_F(ApiClientTest, SignOutAnswerIsLeftToSignOut) {
    Results results;
    client.execute("ClassroomLogout", {}, results.done());
    settle(shell);
    // A logout refusal is not treated as a session loss; the stored token is kept.
    transport.answerNext(FakeTransport::refusal("UNAUTHENTICATED"));
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_EQ(credentials.token(), "tok-1");
}

TEST_F(ApiClientTest, ControlChannelReportsTakeTheSamePath) {
    Results results;
    client.execute("ClassroomMe", {}, results.done());
    settle(shell);
    // The first control-channel report returns true and fires the same hooks; the refusal of a
    // request sent earlier does not navigate a second time.
    EXPECT_TRUE(client.reportSessionLost(R::LOCKED));
    EXPECT_EQ(signedOut, QStringList({"LOCKED"}));
    EXPECT_EQ(routes, QStringList({"/dang-nhap"}));
    transport.answerNext(FakeTransport::refusal("UNAUTHENTICATED"));  // sent before: old session
    EXPECT_EQ(routes.size(), 1);
}

TEST_F(ApiClientTest, NoAnswerAfterTheClientIsGone) {
    Results results;
    auto other = std::make_unique<ApiClient>(config());
    other->execute("ClassroomMe", {}, results.done());
    settle(shell);
    ASSERT_EQ(transport.sent().size(), 1u);
    // Destroying the client before its answer arrives means the callback is never run.
    other.reset();
    transport.answerNext(FakeTransport::data({{"me", QJsonValue::Null}}));
    EXPECT_TRUE(results.all.empty());
}

} // namespace
} // namespace vl::api
