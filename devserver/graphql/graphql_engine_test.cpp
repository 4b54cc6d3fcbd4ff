/*
 * Runs GraphqlEngine end to end against the shared test schema, which is given two fixed
 * resolvers. The tests check each refusal path for outcome, HTTP status, message and
 * extensions.code, then syntax error locations, operation selection across repeated requests, and
 * the subscription refusal. The fixture registers its resolvers after constructing the engine.
 * Requests go through handleBody, except in the subscription test, which calls handle directly on
 * an engine built over its own schema.
 */
#include "devserver/graphql/graphql_engine.h"

#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

class Engine : public ::testing::Test {
protected:
    // A fatal ASSERT failure in SetUp makes gtest skip the test body, so a test never runs with
    // engine_ null.
    void SetUp() override {
        const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
        ASSERT_TRUE(built.ok());
        engine_ = std::make_unique<GraphqlEngine>(built.schema);
        // The resolvers return constants, so the data bodies expected below are exact:
        // signedOutReason is "LOCKED" and logout is true.
        engine_->registry().add("Query", "signedOutReason", [](const ResolveContext&) { return QStringLiteral("LOCKED"); });
        engine_->registry().add("Mutation", "logout", [](const ResolveContext&) { return true; });
    }

    // The object is serialized so that the request passes through the JSON envelope parser, the
    // same path a real HTTP body takes.
    GraphqlResponse post(const QJsonObject& body) { return engine_->handleBody(QJsonDocument(body).toJson()); }

    // Only the first errors entry is read. Every refusal exercised here produces a single error.
    static QJsonObject firstError(const GraphqlResponse& response) {
        return response.body.value("errors").toArray().first().toObject();
    }

    std::unique_ptr<GraphqlEngine> engine_;
};

// Each row is a body that fails at a different stage. The shared loop checks that no response
// carries data, that only the two envelope failures map to 400, and that the message and code come
// from the stage that refused. In the bad-variables row, the string "x" for an Int! fails the Int
// check with the path "n", and the variable prefix is added in front of that.
TEST_F(Engine, ClassifiesEachWayARequestCanFail) {
    const struct {
        const char* name;
        QByteArray body;
        GraphqlOutcome outcome;
        int status;
        const char* code;
        const char* message;
    } rows[] = {
        {"malformed JSON", "{\"query\":", GraphqlOutcome::MalformedRequest, 400, "BAD_REQUEST", "The request body is not valid JSON."},
        {"missing query", "{\"variables\":{}}", GraphqlOutcome::MalformedRequest, 400, "BAD_REQUEST",
         "The request must carry a \"query\" string."},
        {"syntax error", R"({"query":"{ signedOutReason"})", GraphqlOutcome::RequestError, 200, "GRAPHQL_PARSE_FAILED",
         "Syntax Error: Expected Name, found <EOF>."},
        {"invalid document", R"({"query":"{ nope }"})", GraphqlOutcome::RequestError, 200, "GRAPHQL_VALIDATION_FAILED",
         "Cannot query field \"nope\" on type \"Query\"."},
        {"several operations, no name", R"({"query":"query A { signedOutReason } query B { signedOutReason }"})",
         GraphqlOutcome::RequestError, 200, "OPERATION_RESOLUTION_FAILURE",
         "Must provide operation name if query contains multiple operations."},
        {"unknown operation name", R"({"query":"query A { signedOutReason }","operationName":"B"})", GraphqlOutcome::RequestError,
         200, "OPERATION_RESOLUTION_FAILURE", "Unknown operation named \"B\"."},
        {"bad variables", R"({"query":"query A($n: Int!) { echo(count: $n) }","variables":{"n":"x"}})", GraphqlOutcome::RequestError,
         200, "BAD_USER_INPUT", "Variable \"$n\" got invalid value at \"n\": Int cannot represent a non 32-bit integer value."},
    };
    for (const auto& row : rows) {
        // Labels any failure with the row's name, since all rows share one loop.
        SCOPED_TRACE(row.name);
        const GraphqlResponse response = engine_->handleBody(row.body);
        EXPECT_EQ(response.outcome, row.outcome);
        EXPECT_EQ(response.httpStatus(), row.status);
        EXPECT_FALSE(response.body.contains("data"));
        const QJsonObject error = firstError(response);
        EXPECT_EQ(error.value("message").toString(), QString::fromUtf8(row.message));
        EXPECT_EQ(error.value("extensions").toObject().value("code").toString(), QString::fromUtf8(row.code));
    }
}

TEST_F(Engine, SyntaxErrorsPointAtTheirPlace) {
    const GraphqlResponse response = post(QJsonObject{{"query", "query A {\n  signedOutReason(\n}"}});
    EXPECT_EQ(firstError(response).value("locations").toArray(), (QJsonArray{QJsonObject{{"line", 3}, {"column", 1}}}));
}

TEST_F(Engine, RunsTheOperationChosenByName) {
    // Both operations share one query text, so a single cached document serves both names, and
    // only operationName decides which one runs.
    const QString document = QStringLiteral("query ClassroomMe { signedOutReason } mutation ClassroomLogout { logout }");
    for (int round = 0; round < 2; ++round) {  // the second round is served from the prepared-document cache
        const GraphqlResponse me = post(QJsonObject{{"query", document}, {"operationName", "ClassroomMe"}});
        EXPECT_EQ(me.outcome, GraphqlOutcome::Executed);
        // The response reports the operation that ran, not just the name that was requested.
        EXPECT_EQ(me.operationName, u"ClassroomMe");
        EXPECT_EQ(me.body, (QJsonObject{{"data", QJsonObject{{"signedOutReason", "LOCKED"}}}}));
        const GraphqlResponse logout = post(QJsonObject{{"query", document}, {"operationName", "ClassroomLogout"}});
        EXPECT_EQ(logout.body, (QJsonObject{{"data", QJsonObject{{"logout", true}}}}));
    }
}

TEST_F(Engine, RefusesSubscriptionsOverHttp) {
    // A separate schema with a Subscription root lets the document validate, so the refusal must
    // come from the engine's own check of the operation type.
    const SchemaResult built = Schema::fromSdl(QStringLiteral("type Query { a: Int } type Subscription { ticks: Int }"));
    ASSERT_TRUE(built.ok());
    GraphqlEngine engine(built.schema);
    // handle is given a prebuilt request, so the JSON envelope is skipped; the empty operation
    // name selects the single operation.
    const GraphqlResponse response = engine.handle(GraphqlRequest{QStringLiteral("subscription S { ticks }"), {}, {}});
    EXPECT_EQ(response.outcome, GraphqlOutcome::RequestError);
    EXPECT_EQ(firstError(response).value("message").toString(), u"Subscriptions are not supported over HTTP.");
}

} // namespace
