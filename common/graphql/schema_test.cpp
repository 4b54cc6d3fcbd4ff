/*
 * Tests for the schema model, each calling Schema::fromSdl and reading the schema only after ok()
 * holds, since the pointer is null when errors exist. One test builds the shared school SDL and
 * checks roots, fields, argument and input-field defaults, built-in versus declared scalars, enum
 * values, abstract-type membership and directive locations. A second test checks that extensions
 * merge into their base type and that roots are found by name without a schema block. A table test
 * feeds broken or inconsistent SDL and looks for one expected message among the errors.
 */
#include "common/graphql/schema.h"

#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

TEST(GraphqlSchema, BuildsTheModelFromSdl) {
    const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
    // The stream message indexes errors[0] only when the vector is non-empty, so a failed build
    // with no errors still prints safely.
    ASSERT_TRUE(built.ok()) << (built.errors.empty() ? "" : built.errors[0].toString().toStdString());
    const Schema& schema = *built.schema;

    EXPECT_EQ(schema.rootType(OperationType::Query)->name, u"Query");
    EXPECT_EQ(schema.rootType(OperationType::Mutation)->name, u"Mutation");
    // The SDL's schema block names only query and mutation, so the subscription root stays unset
    // and rootType returns null.
    EXPECT_EQ(schema.rootType(OperationType::Subscription), nullptr);

    const Schema::Type* session = schema.type(u"ClassSession");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->kind, TypeKind::Object);
    const Schema::Field* students = session->field(u"students");
    ASSERT_TRUE(students);
    // toString writes the wrappers back in SDL form: a non-null list of non-null RoomPerson.
    EXPECT_EQ(students->type.toString(), u"[RoomPerson!]!");
    ASSERT_TRUE(students->argument(u"first"));
    // Defaults are kept as parsed literals, so the default of first is compared as the text "10",
    // not as a number.
    EXPECT_EQ(students->argument(u"first")->defaultValue->text, u"10");
    EXPECT_EQ(session->field(u"nope"), nullptr);

    EXPECT_TRUE(schema.type(u"Time")->isLeaf());
    // Time is declared in the SDL, so builtin is false; ID is never declared there but is still
    // found with builtin set.
    EXPECT_FALSE(schema.type(u"Time")->builtin);
    EXPECT_TRUE(schema.type(u"ID")->builtin);
    EXPECT_TRUE(schema.type(u"AccountKind")->hasEnumValue(u"TEACHER"));
    EXPECT_FALSE(schema.type(u"AccountKind")->hasEnumValue(u"ROBOT"));
    EXPECT_EQ(schema.type(u"LoginInput")->inputField(u"client")->defaultValue->text, u"WEB");

    const Schema::Type& node = *schema.type(u"Node");
    const Schema::Type& feed = *schema.type(u"FeedItem");
    // The expected order is the order in which the implementers of Node appear in the SDL, so
    // reordering the SDL changes this vector.
    EXPECT_EQ(schema.possibleTypes(node),
              (std::vector<QString>{QStringLiteral("Viewer"), QStringLiteral("RoomPerson"), QStringLiteral("ChatMessage"),
                                    QStringLiteral("ClassSession")}));
    EXPECT_TRUE(schema.isPossibleType(feed, u"ChatMessage"));
    EXPECT_FALSE(schema.isPossibleType(feed, u"Viewer"));
    // Node applies to Viewer because Viewer implements Node; the next line shows that a type
    // condition equal to the object type also applies.
    EXPECT_TRUE(schema.fragmentApplies(QStringLiteral("Node"), QStringLiteral("Viewer")));
    EXPECT_TRUE(schema.fragmentApplies(QStringLiteral("Viewer"), QStringLiteral("Viewer")));
    // FeedItem's members are RoomPerson and ChatMessage, so a fragment on it never applies to a
    // Viewer.
    EXPECT_FALSE(schema.fragmentApplies(QStringLiteral("FeedItem"), QStringLiteral("Viewer")));
    // Node and FeedItem share RoomPerson and ChatMessage; Viewer implements Node but is not a
    // FeedItem member, so the second pair does not overlap.
    EXPECT_TRUE(schema.typesOverlap(node, feed));
    EXPECT_FALSE(schema.typesOverlap(*schema.type(u"Viewer"), feed));

    // include, skip and deprecated are not declared in the test SDL, so these lookups rely on
    // built-in directives; cached comes from the SDL with locations FIELD and QUERY.
    EXPECT_TRUE(schema.directive(u"include"));
    EXPECT_TRUE(schema.directive(u"skip")->allowedAt(u"FRAGMENT_SPREAD"));
    EXPECT_TRUE(schema.directive(u"cached")->allowedAt(u"QUERY"));
    EXPECT_FALSE(schema.directive(u"deprecated")->allowedAt(u"FIELD"));
}

// There is no schema block here, so the Query and Mutation roots are found by name; the input also
// redeclares String, and the assertion expects that to build.
TEST(GraphqlSchema, AppliesExtensionsAndDefaultRootNames) {
    const SchemaResult built = Schema::fromSdl(QStringLiteral(
        "type Query { a: Int }\nextend type Query { b: String }\nenum E { X }\nextend enum E { Y }\n"
        "type Mutation { m: Boolean }\nscalar String"));
    ASSERT_TRUE(built.ok()) << built.errors[0].toString().toStdString();
    const Schema& schema = *built.schema;
    EXPECT_TRUE(schema.rootType(OperationType::Query)->field(u"b"));
    EXPECT_EQ(schema.rootType(OperationType::Mutation)->name, u"Mutation");
    // The extension adds Y to the values of E, and X from the base definition is still present.
    EXPECT_TRUE(schema.type(u"E")->hasEnumValue(u"Y"));
}

TEST(GraphqlSchema, ReportsInconsistentSdl) {
    const struct {
        const char* sdl;
        const char* message;
    } rows[] = {
        {"type Query { a: Missing }", "Unknown type \"Missing\"."},
        {"type Query { a(x: Out): Int } type Out { b: Int }", "The type of Query.a(x:) must be Input Type but got: Out."},
        {"type Query { a: In } input In { b: Int }", "The type of Query.a must be Output Type but got: In."},
        {"type Query { a: Int } type Query { b: Int }", "There can be only one type named \"Query\"."},
        {"type Query { a: Int a: String }", "Field \"Query.a\" can only be defined once."},
        {"type T { a: Int }", "Query root type must be provided."},
        {"schema { query: Q } type Query { a: Int }", "Unknown type \"Q\"."},
        {"type Query { a: U } union U = Query | E enum E { X }", "Union type U can only include Object types, it cannot include E."},
        {"type Query implements Node { a: Int } interface Node { id: ID! }",
         "Interface field Node.id expected but Query does not provide it."},
        {"type Query implements Node { id: String } interface Node { id: ID! }",
         "Interface field Node.id expects type ID! but Query.id is type String."},
        {"type Query implements B { a: Int } interface A { a: Int } interface B implements A { a: Int }",
         "Type Query must implement A because it is implemented by B."},
        {"type Query { a(x: Int = \"no\"): Int }", "Int cannot represent non-integer value: \"no\""},
        {"type Query { a(x: E = Z): Int } enum E { X }", "Value \"Z\" does not exist in \"E\" enum."},
        {"type Query { a(x: In = {}): Int } input In { b: Int! }", "Field \"In.b\" of required type \"Int!\" was not provided."},
        {"type Query { __a: Int }", "Name \"__a\" must not begin with \"__\", which is reserved by GraphQL introspection."},
        {"extend type Nowhere { a: Int } type Query { a: Int }", "Cannot extend type \"Nowhere\" because it is not defined."},
        {"type Query { a: Int } directive @skip on FIELD", "There can be only one directive named \"@skip\"."},
        {"type Query { a: Int } enum E { X X }", "Enum value \"E.X\" can only be defined once."},
        {"type Query { a: Int", "Syntax Error: Expected Name, found <EOF>."},
    };
    // Each row only requires its message to be somewhere in the list, so other errors reported for
    // the same SDL do not fail the row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sdl);
        const SchemaResult built = Schema::fromSdl(QString::fromUtf8(row.sdl));
        // Every row must fail; a row that builds is reported as a failure even if its message
        // would never appear.
        EXPECT_FALSE(built.ok());
        QStringList messages;
        for (const Error& e : built.errors)
            messages << e.message;
        EXPECT_TRUE(messages.contains(QString::fromUtf8(row.message))) << messages.join(u"\n").toStdString();
    }
}

} // namespace
