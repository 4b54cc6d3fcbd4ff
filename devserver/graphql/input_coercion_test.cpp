/*
 * Checks coerceVariables and coerceArguments against the shared test schema, with a registry that
 * supplies a parse function for the custom Time scalar. The fixture builds the schema in SetUp.
 * Its coerce helper wraps a variable-definition list in a one-field query, parses that query and
 * coerces the JSON inputs against the first operation. The table-driven tests compare the coerced
 * values with expected JSON, or the error texts with exact messages. The argument test pairs field
 * nodes from a parsed query with the schema's argument definitions and a separate variables
 * object.
 */
#include "devserver/graphql/input_coercion.h"

#include "common/graphql/parser.h"
#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"
#include "devserver/graphql/resolver_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

class InputCoercion : public ::testing::Test {
protected:
    void SetUp() override {
        const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
        ASSERT_TRUE(built.ok());
        schema_ = built.schema;
        // Time accepts only texts that look like ISO-8601 instants.
        registry_.setScalar(QStringLiteral("Time"),
                            ScalarCoercion{[](const QJsonValue& v) -> std::optional<QJsonValue> {
                                               // A refused value is signalled by nullopt. A string
                                               // containing a T is returned unchanged, so the
                                               // coerced variable keeps its exact text. The empty
                                               // second member leaves serialize unset.
                                               if (!v.isString() || !v.toString().contains(u'T'))
                                                   return std::nullopt;
                                               return v;
                                           },
                                           {}});
    }

    // The definitions text goes straight after the operation name, so it must be empty or a
    // parenthesised list such as "($a: Int)". The fixed selection { logout } gives the document a
    // body.
    CoercedVariables coerce(const QString& definitions, const QJsonObject& inputs) {
        ParseResult<Document> parsed = parseDocument(QStringLiteral("query Q%1 { logout }").arg(definitions));
        EXPECT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
        document_ = std::move(*parsed.value);
        return coerceVariables(*schema_, document_.operations[0], inputs, &registry_);
    }

    std::shared_ptr<const Schema> schema_;
    // Holds only the Time coercion, and is passed to every coercion call so that custom scalars
    // are checked.
    ResolverRegistry registry_;
    Document document_;
};

// Malformed text gives an empty object, since fromJson then returns a null document whose object()
// is empty.
QJsonObject jsonObject(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Each row shows one coercion rule. ID 7 becomes "7". A lone enum value for a list type is
// wrapped, so "STUDENT" becomes ["STUDENT"]. Nested lists coerce each item and keep nulls. An
// unset variable takes its default, or is left out when it has none ($b). An explicit null
// overrides a default. Input objects gain client "WEB" from the schema. Inputs with no definition,
// like "unused", are dropped.
TEST_F(InputCoercion, CoercesVariablesToTheirTypes) {
    const struct {
        const char* definitions;
        const char* inputs;
        const char* expected;
    } rows[] = {
        {"($a: Int, $b: Float, $c: String, $d: Boolean, $e: ID, $f: ID)", R"({"a": 3, "b": 2, "c": "x", "d": true, "e": "7", "f": 7})",
         R"({"a": 3, "b": 2, "c": "x", "d": true, "e": "7", "f": "7"})"},
        {"($k: AccountKind!, $ks: [AccountKind!])", R"({"k": "TEACHER", "ks": "STUDENT"})", R"({"k": "TEACHER", "ks": ["STUDENT"]})"},
        {"($ids: [[ID]])", R"({"ids": [["1", 2, null], null]})", R"({"ids": [["1", "2", null], null]})"},
        {"($a: Int = 5, $b: String, $c: LoginInput = {username: \"u\", password: \"p\"})", "{}",
         R"({"a": 5, "c": {"username": "u", "password": "p", "client": "WEB"}})"},
        {"($a: Int = 5)", R"({"a": null})", R"({"a": null})"},
        {"($in: LoginInput!)", R"({"in": {"username": "u", "password": "p", "device": {"label": "Máy", "platform": "MACOS"}}})",
         R"({"in": {"username": "u", "password": "p", "client": "WEB", "device": {"label": "Máy", "platform": "MACOS"}}})"},
        {"($in: LoginInput!)", R"({"in": {"username": "u", "password": "p", "client": "APP", "schoolCode": null}})",
         R"({"in": {"username": "u", "password": "p", "client": "APP", "schoolCode": null}})"},
        {"($t: Time)", R"({"t": "2024-05-01T08:00:00Z", "unused": 1})", R"({"t": "2024-05-01T08:00:00Z"})"},
    };
    for (const auto& row : rows) {
        // Names the failing row by its definitions.
        SCOPED_TRACE(row.definitions);
        const CoercedVariables result = coerce(QString::fromUtf8(row.definitions), jsonObject(row.inputs));
        // The streamed message is built only when ok() is false, so errors[0] exists when it is
        // read.
        ASSERT_TRUE(result.ok()) << result.errors[0].message.toStdString();
        // Object equality compares every key, so an extra key such as "unused" or a missing
        // default fails the row.
        EXPECT_EQ(result.values, jsonObject(row.expected));
    }
}

// Each message names the variable and the path to the fault inside it (k[1], in.device.platform),
// never the value. For example, 3000000000 fails as outside the 32-bit Int range, 1.5 as
// non-integral, and "true" as not a Boolean.
TEST_F(InputCoercion, RejectsBadVariablesWithoutEchoingThem) {
    const struct {
        const char* definitions;
        const char* inputs;
        const char* error;
    } rows[] = {
        {"($a: Int!)", "{}", "Variable \"$a\" of required type \"Int!\" was not provided."},
        {"($a: Int!)", R"({"a": null})", "Variable \"$a\" of non-null type \"Int!\" must not be null."},
        {"($a: Int)", R"({"a": 1.5})", "Variable \"$a\" got invalid value at \"a\": Int cannot represent a non 32-bit integer value."},
        {"($a: Int)", R"({"a": 3000000000})", "Variable \"$a\" got invalid value at \"a\": Int cannot represent a non 32-bit integer value."},
        {"($a: String)", R"({"a": 5})", "Variable \"$a\" got invalid value at \"a\": String cannot represent a non string value."},
        {"($a: Boolean)", R"({"a": "true"})", "Variable \"$a\" got invalid value at \"a\": Boolean cannot represent a non boolean value."},
        {"($a: ID)", R"({"a": 1.5})", "Variable \"$a\" got invalid value at \"a\": ID cannot represent a non-string and non-integer value."},
        {"($k: [AccountKind!])", R"({"k": ["TEACHER", null]})",
         "Variable \"$k\" got invalid value at \"k[1]\": Expected non-nullable type \"AccountKind!\" not to be null."},
        {"($k: AccountKind)", R"({"k": "ROBOT"})", "Variable \"$k\" got invalid value at \"k\": Value does not exist in \"AccountKind\" enum."},
        {"($in: LoginInput!)", R"({"in": {"username": "u"}})",
         "Variable \"$in\" got invalid value at \"in\": Field \"password\" of required type \"String!\" was not provided."},
        {"($in: LoginInput!)", R"({"in": {"username": "u", "password": "secret", "pin": "1234"}})",
         "Variable \"$in\" got invalid value at \"in\": Field \"pin\" is not defined by type \"LoginInput\"."},
        {"($in: LoginInput!)", R"({"in": {"username": "u", "password": "p", "device": {"label": "l", "platform": "LINUX"}}})",
         "Variable \"$in\" got invalid value at \"in.device.platform\": Value does not exist in \"DevicePlatform\" enum."},
        {"($in: LoginInput!)", R"({"in": "username=u"})", "Variable \"$in\" got invalid value at \"in\": Expected type \"LoginInput\" to be an object."},
        {"($t: Time)", R"({"t": "yesterday"})", "Variable \"$t\" got invalid value at \"t\": Expected a valid value of type \"Time\"."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.inputs);
        const CoercedVariables result = coerce(QString::fromUtf8(row.definitions), jsonObject(row.inputs));
        // Each row has exactly one bad variable, so exactly one error is expected.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].message, QString::fromUtf8(row.error));
        // Only the "pin" row carries "secret" (its password). This line checks that the message
        // does not echo the input.
        EXPECT_FALSE(result.errors[0].message.contains(u"secret"));
        // Every error must carry one source location.
        EXPECT_EQ(result.errors[0].locations.size(), 1u);
    }
}

// Arguments are coerced from the query's literals and a separately given variables object. The
// operation's own variable definitions are not consulted, so {} means every variable is missing.
TEST_F(InputCoercion, CoercesArgumentsWithDefaultsAndMissingVariables) {
    ParseResult<Document> parsed = parseDocument(QStringLiteral(
        "query Q($limit: Int, $kinds: [AccountKind!], $id: ID, $label: String!) { search(text: \"x\", limit: $limit, kinds: $kinds) "
        "{ __typename } echo(device: {label: $label, platform: WEB}, ids: [\"1\", $id]) }"));
    ASSERT_TRUE(parsed.ok());
    const Selection& search = parsed.value->operations[0].selectionSet.selections[0];
    const Selection& echo = parsed.value->operations[0].selectionSet.selections[1];
    // The test schema must define Query.search and Query.echo for these lookups.
    const auto& searchArgs = schema_->type(u"Query")->field(u"search")->arguments;
    const auto& echoArgs = schema_->type(u"Query")->field(u"echo")->arguments;

    QJsonObject out;
    QString error;
    // $limit missing: the argument default applies; $kinds missing: the argument is left out.
    ASSERT_TRUE(coerceArguments(*schema_, searchArgs, search.arguments, {}, &registry_, out, error)) << error.toStdString();
    // The 20 is search.limit's schema default, used because $limit was absent.
    EXPECT_EQ(out, jsonObject(R"({"text": "x", "limit": 20})"));

    // out is reset before each call so that no key from an earlier call can carry over.
    out = {};
    ASSERT_TRUE(coerceArguments(*schema_, searchArgs, search.arguments, jsonObject(R"({"limit": 3, "kinds": ["STAFF"]})"), &registry_,
                                out, error));
    // Given variables replace the default: limit becomes 3, and kinds passes ["STAFF"] through.
    EXPECT_EQ(out, jsonObject(R"({"text": "x", "limit": 3, "kinds": ["STAFF"]})"));

    // A required input field fed by a missing variable fails the field.
    out = {};
    EXPECT_FALSE(coerceArguments(*schema_, echoArgs, echo.arguments, {}, &registry_, out, error));
    // The path is the argument name followed by the input field, device.label.
    EXPECT_EQ(error, u"Argument at \"device.label\": Required value of type \"String!\" was not provided.");

    // A missing variable inside a list is null there.
    out = {};
    // $label now fills the required field. The literal WEB stays the enum name as a string, and
    // the missing $id becomes null inside the ids list.
    ASSERT_TRUE(coerceArguments(*schema_, echoArgs, echo.arguments, jsonObject(R"({"label": "l"})"), &registry_, out, error));
    EXPECT_EQ(out, jsonObject(R"({"device": {"label": "l", "platform": "WEB"}, "ids": ["1", null]})"));
}

} // namespace
