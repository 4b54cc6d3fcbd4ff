/*
 * Runs queries through GraphqlEngine on the shared test schema and compares whole JSON responses.
 * Each test registers resolvers, type resolvers or scalar coercions on a fresh engine built in
 * SetUp. It then checks data and errors down to message text, locations, paths and extension
 * codes. The cases cover field collection, abstract types, null propagation, resolver failures and
 * exceptions, leaf serialisation, serial mutations, unavailable root fields, resolver context,
 * custom scalars and registration checks.
 */
#include "devserver/graphql/executor.h"

#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"
#include "devserver/graphql/graphql_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace vl::gql;

// A parse error fails the current test, naming the text, and leaves an empty object to compare.
QJsonObject json(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

std::string pretty(const QJsonObject& object) { return QJsonDocument(object).toJson().toStdString(); }

// The expected text is parsed and the actual expression is evaluated once. On mismatch the actual
// response is printed as indented JSON.
#define EXPECT_JSON(actual, expected)                                                     \
    do {                                                                                  \
        const QJsonObject expectedJson = json(expected);                                  \
        const QJsonObject actualJson = (actual);                                          \
        EXPECT_EQ(actualJson, expectedJson) << "actual:\n" << pretty(actualJson);         \
    } while (false)

// A Viewer value with its school nested inline, so non-root fields resolve from the parent by
// default.
QJsonObject viewer() {
    return json(R"({"id": "v1", "fullName": "Trần Thị An", "givenName": "An", "kind": "TEACHER", "roles": ["HEAD"],
                    "school": {"code": "S1", "name": "Trường Hoa Sen", "logoUrl": null}})");
}

// Carries __typename so union members resolve without a type resolver.
QJsonObject person(const char* id, const char* name) {
    return QJsonObject{{"__typename", "RoomPerson"}, {"id", id}, {"fullName", name}, {"givenName", name}, {"gender", "FEMALE"}};
}

// Request state that tests pass in a std::any and read back through requestAs.
struct Session {
    QString account;
};

class Execution : public ::testing::Test {
protected:
    // A new schema and engine for each test, so registrations never leak between tests.
    void SetUp() override {
        const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
        ASSERT_TRUE(built.ok());
        engine_ = std::make_unique<GraphqlEngine>(built.schema);
    }

    ResolverRegistry& registry() { return engine_->registry(); }

    // Goes through the engine's full handling, and expects Executed so that parsing and validation
    // pass before execution is checked.
    QJsonObject run(const QString& query, const QJsonObject& variables = {}, const QString& operationName = {},
                    const std::any& request = {}) {
        const GraphqlResponse response = engine_->handle(GraphqlRequest{query, operationName, variables}, request);
        EXPECT_EQ(response.outcome, GraphqlOutcome::Executed) << pretty(response.body);
        return response.body;
    }

    std::unique_ptr<GraphqlEngine> engine_;
};

// The fragment's school { name } and the direct school { code } merge into one object, name first.
// __typename needs no resolver.
TEST_F(Execution, ResolvesAliasesFragmentsAndDefaultFields) {
    registry().add("Query", "me", [](const ResolveContext&) { return viewer(); });
    EXPECT_JSON(run(QStringLiteral("query ClassroomMe { who: me { ...ViewerFields school { code } } again: me { id __typename } }\n"
                                   "fragment ViewerFields on Viewer { id fullName kind roles school { name } }")),
                R"({"data": {
                      "who": {"id": "v1", "fullName": "Trần Thị An", "kind": "TEACHER", "roles": ["HEAD"],
                              "school": {"name": "Trường Hoa Sen", "code": "S1"}},
                      "again": {"id": "v1", "__typename": "Viewer"}}})");
}

// search resolves each item by its __typename. node has no __typename and resolves through the
// Node type resolver: a value with text is a ChatMessage. The "... on Node" spread adds id to both
// search items.
TEST_F(Execution, ResolvesUnionMembersByTypenameAndInterfacesByTypeResolver) {
    registry().add("Query", "search", [](const ResolveContext&) {
        return QJsonArray{person("p1", "Bình"), QJsonObject{{"__typename", "ChatMessage"}, {"id", "m1"}, {"text", "Chào cô"},
                                                            {"sentAt", "2024-05-01T08:00:00Z"}, {"author", person("p1", "Bình")}}};
    });
    registry().add("Query", "node", [](const ResolveContext& ctx) -> ResolverResult {
        if (ctx.args.value("id").toString() == u"m2")
            return QJsonObject{{"id", "m2"}, {"text", "Hi"}, {"sentAt", "2024-05-01T08:01:00Z"}};
        return QJsonObject{{"id", ctx.args.value("id")}, {"fullName", "Minh"}, {"givenName", "Minh"}};
    });
    registry().setTypeResolver("Node", [](const QJsonValue& value, const ResolveContext&) {
        return value.toObject().contains("text") ? QStringLiteral("ChatMessage") : QStringLiteral("RoomPerson");
    });
    EXPECT_JSON(run(QStringLiteral("{ search(text: \"b\") { __typename ... on RoomPerson { fullName } ... on ChatMessage { text author { id } } "
                                   "... on Node { id } } a: node(id: \"m2\") { __typename id ... on ChatMessage { text } } "
                                   "b: node(id: \"p9\") { __typename ... on RoomPerson { fullName } } }")),
                R"({"data": {
                      "search": [{"__typename": "RoomPerson", "fullName": "Bình", "id": "p1"},
                                 {"__typename": "ChatMessage", "text": "Chào cô", "author": {"id": "p1"}, "id": "m1"}],
                      "a": {"__typename": "ChatMessage", "id": "m2", "text": "Hi"},
                      "b": {"__typename": "RoomPerson", "fullName": "Minh"}}})");
}

// The node value has no __typename and no Node type resolver is registered in this test. The
// search item names Viewer, which the expected error rejects for FeedItem. The search error's path
// ends at item index 0.
TEST_F(Execution, AbstractValuesWithoutAKnownTypeFailTheirField) {
    registry().add("Query", "search", [](const ResolveContext&) {
        return QJsonArray{QJsonObject{{"__typename", "Viewer"}, {"id", "v1"}}};
    });
    registry().add("Query", "node", [](const ResolveContext&) { return QJsonObject{{"id", "x"}}; });
    // data is null because at least one failure reached the root object.
    EXPECT_JSON(run(QStringLiteral("{ node(id: 1) { id } search(text: \"\") { __typename } }")),
                R"({"data": null, "errors": [
                      {"message": "Abstract type \"Node\" did not resolve to one of its object types for field \"Query.node\".",
                       "locations": [{"line": 1, "column": 3}], "path": ["node"], "extensions": {"code": "INTERNAL"}},
                      {"message": "Abstract type \"FeedItem\" did not resolve to one of its object types for field \"Query.search\".",
                       "locations": [{"line": 1, "column": 22}], "path": ["search", 0], "extensions": {"code": "INTERNAL"}}]})");
}

// $quiet falls back to its default false when omitted. @skip works on an inline fragment without a
// type condition, as well as on fields.
TEST_F(Execution, AppliesSkipAndIncludeWithVariables) {
    registry().add("Query", "me", [](const ResolveContext&) { return viewer(); });
    registry().add("Query", "signedOutReason", [](const ResolveContext&) { return QStringLiteral("EXPIRED"); });
    const QString query = QStringLiteral(
        "query Q($full: Boolean!, $quiet: Boolean = false) { me { id fullName @include(if: $full) ... @skip(if: $full) { givenName } } "
        "signedOutReason @skip(if: $quiet) }");
    EXPECT_JSON(run(query, QJsonObject{{"full", true}}),
                R"({"data": {"me": {"id": "v1", "fullName": "Trần Thị An"}, "signedOutReason": "EXPIRED"}})");
    EXPECT_JSON(run(query, QJsonObject{{"full", false}, {"quiet", true}}), R"({"data": {"me": {"id": "v1", "givenName": "An"}}})");
}

// School.name is null. The expected me: null shows the failure travelled through school to the
// nearest nullable field, and the error path still names every level down to name.
TEST_F(Execution, NullsPropagateToTheNearestNullableField) {
    registry().add("Query", "me", [](const ResolveContext&) {
        QJsonObject v = viewer();
        v.insert("school", QJsonObject{{"code", "S1"}, {"name", QJsonValue::Null}});
        return v;
    });
    registry().add("Query", "classSession", [](const ResolveContext&) {
        return QJsonObject{{"id", "s1"}, {"title", QJsonValue::Null}, {"startsAt", QJsonValue::Null}};
    });
    // classSession fails through its non-null startsAt, while title may be null.
    EXPECT_JSON(run(QStringLiteral("{ me { id school { code name } } classSession(id: \"s1\") { id title startsAt } }")),
                R"({"data": {"me": null, "classSession": null}, "errors": [
                      {"message": "Cannot return null for non-nullable field School.name.",
                       "locations": [{"line": 1, "column": 25}], "path": ["me", "school", "name"], "extensions": {"code": "INTERNAL"}},
                      {"message": "Cannot return null for non-nullable field ClassSession.startsAt.",
                       "locations": [{"line": 1, "column": 68}], "path": ["classSession", "startsAt"],
                       "extensions": {"code": "INTERNAL"}}]})");
}

// A null student item fails the students list; the error names the field with the item index in
// the path, and classSession is nulled. In sessions, a null id nulls only its own item, and a null
// item stays null without an error.
TEST_F(Execution, ANullItemInAListOfNonNullNullsTheList) {
    registry().add("Query", "classSession", [](const ResolveContext&) {
        return QJsonObject{{"id", "s1"}, {"students", QJsonArray{person("p1", "An"), QJsonValue::Null, person("p3", "Cúc")}}};
    });
    registry().add("Query", "sessions", [](const ResolveContext&) {
        return QJsonArray{QJsonObject{{"id", "s1"}}, QJsonObject{{"id", QJsonValue::Null}}, QJsonValue::Null};
    });
    EXPECT_JSON(run(QStringLiteral("{ classSession(id: 1) { id students { id } } sessions(ids: [\"s1\", \"s2\", \"s3\"]) { id } }")),
                R"({"data": {"classSession": null, "sessions": [{"id": "s1"}, null, null]}, "errors": [
                      {"message": "Cannot return null for non-nullable field ClassSession.students.",
                       "locations": [{"line": 1, "column": 28}], "path": ["classSession", "students", 1],
                       "extensions": {"code": "INTERNAL"}},
                      {"message": "Cannot return null for non-nullable field ClassSession.id.",
                       "locations": [{"line": 1, "column": 82}], "path": ["sessions", 1, "id"], "extensions": {"code": "INTERNAL"}}]})");
}

// A resolver failure on an aliased field nulls only that field, and the path uses the alias t. Its
// "code": "ignored" extension is replaced by the result's code, and the reason is added.
// roomLocked is still returned.
TEST_F(Execution, ResolverFailuresCarryPathCodeReasonAndExtensions) {
    registry().add("Query", "classSession", [](const ResolveContext&) {
        return QJsonObject{{"id", "s1"}, {"roomLocked", true}};
    });
    registry().add("ClassSession", "teacher", [](const ResolveContext& ctx) {
        return ResolverResult::fail("FORBIDDEN", "Bạn không ở trong lớp này", "ROOM_FORBIDDEN",
                                    QJsonObject{{"sessionId", ctx.parent.toObject().value("id")}, {"code", "ignored"}});
    });
    // login is non-null in the test schema, so its failure leaves data null.
    registry().add("Mutation", "login", [](const ResolveContext&) {
        return ResolverResult::fail("RATE_LIMITED", "Too many attempts");
    });
    EXPECT_JSON(run(QStringLiteral("query ClassroomSession { classSession(id: \"s1\") { id t: teacher { id } roomLocked } }")),
                R"({"data": {"classSession": {"id": "s1", "t": null, "roomLocked": true}}, "errors": [
                      {"message": "Bạn không ở trong lớp này", "locations": [{"line": 1, "column": 54}], "path": ["classSession", "t"],
                       "extensions": {"code": "FORBIDDEN", "reason": "ROOM_FORBIDDEN", "sessionId": "s1"}}]})");
    // A failed non-null root field leaves no data.
    EXPECT_JSON(run(QStringLiteral("mutation { login(input: {username: \"u\", password: \"p\"}) { status } }")),
                R"({"data": null, "errors": [{"message": "Too many attempts", "locations": [{"line": 1, "column": 12}],
                     "path": ["login"], "extensions": {"code": "RATE_LIMITED"}}]})");
}

TEST_F(Execution, ThrowingResolversAndUnfitValuesBecomeInternalErrors) {
    // The exception text must not appear; only "Internal server error" is expected.
    registry().add("Query", "me", [](const ResolveContext&) -> ResolverResult { throw std::runtime_error("db path /secret"); });
    registry().add("Query", "classSession", [](const ResolveContext&) {
        // id 42 must come out as "42", title 5 is refused as a String, "three" is refused as an
        // Int and 1 is refused as a Boolean.
        return QJsonObject{{"id", 42}, {"micPolicyVersion", "three"}, {"roomLocked", 1}, {"title", 5}, {"startsAt", "2024-05-01T08:00:00Z"}};
    });
    // BANNED is not a value of the enum, so serialisation refuses it.
    registry().add("Query", "signedOutReason", [](const ResolveContext&) { return QStringLiteral("BANNED"); });
    const QJsonObject body = run(QStringLiteral(
        "{ me { id } signedOutReason classSession(id: 1) { id title startsAt } v: classSession(id: 1) { micPolicyVersion } "
        "l: classSession(id: 1) { roomLocked } }"));
    // title is nullable, so classSession survives its failure. The refusals of micPolicyVersion
    // and roomLocked null their whole aliased classSession.
    EXPECT_JSON(body.value("data").toObject(),
                R"({"me": null, "signedOutReason": null, "classSession": {"id": "42", "title": null, "startsAt": "2024-05-01T08:00:00Z"},
                    "v": null, "l": null})");
    QStringList messages;
    for (const QJsonValue& e : body.value("errors").toArray()) {
        messages << e.toObject().value("message").toString();
        EXPECT_EQ(e.toObject().value("extensions").toObject().value("code").toString(), u"INTERNAL");
    }
    // Messages follow execution order, and every error carries INTERNAL.
    EXPECT_EQ(messages, (QStringList{"Internal server error", "SignedOutReason cannot represent the value of field \"Query.signedOutReason\".",
                                     "String cannot represent the value of field \"ClassSession.title\".",
                                     "Int cannot represent the value of field \"ClassSession.micPolicyVersion\".",
                                     "Boolean cannot represent the value of field \"ClassSession.roomLocked\"."}));
}

// Each resolver sees the state left by the one before it, so the three root fields run one after
// another in document order.
TEST_F(Execution, MutationsRunSeriallyInDocumentOrder) {
    QStringList log;
    bool locked = false;
    registry().add("Mutation", "setRoomLocked", [&](const ResolveContext& ctx) {
        locked = ctx.args.value("locked").toBool();
        log << QStringLiteral("lock %1 %2").arg(ctx.args.value("sessionId").toString()).arg(locked);
        return QJsonObject{{"id", ctx.args.value("sessionId")}, {"roomLocked", locked}};
    });
    registry().add("Mutation", "logout", [&](const ResolveContext&) {
        log << QStringLiteral("logout while locked=%1").arg(locked);
        return true;
    });
    EXPECT_JSON(run(QStringLiteral("mutation { a: setRoomLocked(sessionId: \"s1\", locked: true) { roomLocked } logout "
                                   "b: setRoomLocked(sessionId: \"s2\", locked: false) { id roomLocked } }")),
                R"({"data": {"a": {"roomLocked": true}, "logout": true, "b": {"id": "s2", "roomLocked": false}}})");
    EXPECT_EQ(log, (QStringList{"lock s1 1", "logout while locked=1", "lock s2 0"}));
}

// Only me is registered. The root field without a resolver gets an UNAVAILABLE error whose
// extensions name the operation and the field.
TEST_F(Execution, RootFieldsWithoutResolverAnswerUnavailable) {
    registry().add("Query", "me", [](const ResolveContext&) { return viewer(); });
    EXPECT_JSON(run(QStringLiteral("query ClassroomMe { me { id } signedOutReason }"), {}, QStringLiteral("ClassroomMe")),
                R"({"data": {"me": {"id": "v1"}, "signedOutReason": null}, "errors": [
                      {"message": "\"signedOutReason\" is not available on this server (operation ClassroomMe).",
                       "locations": [{"line": 1, "column": 31}], "path": ["signedOutReason"],
                       "extensions": {"code": "UNAVAILABLE", "operation": "ClassroomMe", "field": "signedOutReason"}}]})");
    // logout has no resolver in this test. The expected data null shows the UNAVAILABLE failure
    // spreading to the root.
    const QJsonObject body = run(QStringLiteral("mutation ClassroomLogout { logout }"));
    EXPECT_EQ(body.value("data"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value("errors")[0].toObject().value("extensions").toObject().value("code").toString(), u"UNAVAILABLE");
}

// A nested resolver must see its parent type, the operation name, the raw variables, its alias,
// the request state and the path to its own position.
TEST_F(Execution, ResolversSeeArgumentsRequestStateVariablesAndPath) {
    Session session{QStringLiteral("acc-7")};
    QJsonArray seenPath;
    QJsonObject seenArgs;
    registry().add("Query", "classSession", [](const ResolveContext& ctx) {
        return QJsonObject{{"id", ctx.args.value("id")}};
    });
    registry().add("ClassSession", "students", [&](const ResolveContext& ctx) {
        seenPath = ctx.path();
        seenArgs = ctx.args;
        EXPECT_EQ(ctx.parentType, u"ClassSession");
        EXPECT_EQ(ctx.operationName, u"Roster");
        EXPECT_EQ(ctx.variables.value("after").toString(), u"p1");
        EXPECT_EQ(ctx.field.alias, u"kids");
        // Returns null when the std::any holds something else; the test then uses "none" as the
        // id.
        const Session* s = ctx.requestAs<Session>();
        return QJsonArray{person(s ? s->account.toUtf8().constData() : "none", "Self")};
    });
    // The numeric variable 12 is accepted for ID!.
    EXPECT_JSON(run(QStringLiteral("query Roster($id: ID!, $after: String) { classSession(id: $id) { kids: students(after: $after) { id } } }"),
                    QJsonObject{{"id", 12}, {"after", "p1"}}, {}, std::any(&session)),
                R"({"data": {"classSession": {"kids": [{"id": "acc-7"}]}}})");
    // The path ends with the alias kids, not the field name.
    EXPECT_EQ(seenPath, (QJsonArray{"classSession", "kids"}));
    // first: 10 was not written in the query; it is a default filled in during argument coercion.
    EXPECT_EQ(seenArgs, (QJsonObject{{"first", 10}, {"after", "p1"}}));
}

// The first function checks argument input (a string ending in Z). The second serialises output,
// so the number 90 becomes "t+90".
TEST_F(Execution, CustomScalarsUseTheirRegisteredCoercion) {
    registry().setScalar("Time", ScalarCoercion{[](const QJsonValue& v) -> std::optional<QJsonValue> {
                                                    if (!v.isString() || !v.toString().endsWith(u'Z'))
                                                        return std::nullopt;
                                                    return v;
                                                },
                                                [](const QJsonValue& v) -> std::optional<QJsonValue> {
                                                    if (!v.isDouble())
                                                        return std::nullopt;
                                                    return QStringLiteral("t+%1").arg(v.toInt());
                                                }});
    registry().add("Query", "echo", [](const ResolveContext& ctx) { return ctx.args.value("time").toString(); });
    registry().add("Query", "classSession", [](const ResolveContext&) { return QJsonObject{{"id", "s"}, {"startsAt", 90}}; });
    EXPECT_JSON(run(QStringLiteral("{ echo(time: \"2024-05-01T08:00:00Z\") classSession(id: 1) { startsAt } }")),
                R"({"data": {"echo": "2024-05-01T08:00:00Z", "classSession": {"startsAt": "t+90"}}})");
    // An input the parse function refuses fails argument coercion: BAD_USER_INPUT, no resolver
    // call, and echo null.
    const QJsonObject refused = run(QStringLiteral("{ echo(time: \"soon\") }"));
    EXPECT_JSON(refused, R"({"data": {"echo": null}, "errors": [{"message": "Argument at \"time\": Expected a valid value of type \"Time\".",
                             "locations": [{"line": 1, "column": 3}], "path": ["echo"], "extensions": {"code": "BAD_USER_INPUT"}}]})");
}

// unknownRegistrations reports an unknown Query field, an unknown type, a type resolver on the
// object type Viewer and a scalar coercion for built-in Int. Known fields, the abstract type
// FeedItem and the custom scalar Time are accepted.
TEST_F(Execution, RegistrationsAreCheckedAgainstTheSchema) {
    registry().add("Query", "me", [](const ResolveContext&) { return ResolverResult(); });
    registry().add("Query", "myDay", [](const ResolveContext&) { return ResolverResult(); });
    registry().add("Lesson", "title", [](const ResolveContext&) { return ResolverResult(); });
    registry().setTypeResolver("FeedItem", [](const QJsonValue&, const ResolveContext&) { return QString(); });
    registry().setTypeResolver("Viewer", [](const QJsonValue&, const ResolveContext&) { return QString(); });
    registry().setScalar("Time", {});
    registry().setScalar("Int", {});
    EXPECT_EQ(registry().unknownRegistrations(engine_->schema()), (QStringList{"Lesson.title", "Query.myDay", "Viewer", "scalar Int"}));
}

} // namespace
