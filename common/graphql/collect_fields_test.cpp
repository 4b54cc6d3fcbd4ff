/*
 * Tests field collection and the JSON value helpers. The fixture builds a schema from the shared
 * test SDL and parses each source. It renders the collected groups as "key=name,name" strings. By
 * default it passes the schema's fragmentApplies as the matcher; passing false instead compares
 * exact-name matching.
 */
#include "common/graphql/collect_fields.h"

#include "common/graphql/parser.h"
#include "common/graphql/schema.h"
#include "common/graphql/testing/test_schema.h"
#include "common/graphql/value_json.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

// "key=name,name" per group, for compact comparison.
QStringList describe(const std::vector<FieldGroup>& groups) {
    QStringList out;
    for (const FieldGroup& group : groups) {
        QStringList names;
        for (const Selection* field : group.fields)
            names << field->name;
        out << group.responseKey + u'=' + names.join(u',');
    }
    return out;
}

class CollectFields : public ::testing::Test {
protected:
    void SetUp() override {
        const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
        ASSERT_TRUE(built.ok());
        schema_ = built.schema;
    }

    QStringList collect(const QString& source, const QJsonObject& variables, const QString& type, bool schemaAware = true) {
        ParseResult<Document> parsed = parseDocument(source);
        EXPECT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
        if (!parsed.ok())
            return {};
        // The fixture holds the document while the fragment map and field pointers into it are
        // used.
        document_ = std::move(*parsed.value);
        const FragmentMap fragments = fragmentMap(document_);
        TypeConditionMatcher applies;
        if (schemaAware)
            applies = [this](const QString& condition, const QString& objectType) {
                return schema_->fragmentApplies(condition, objectType);
            };
        // Only the first operation's selection set is collected.
        return describe(collectFields(document_.operations[0].selectionSet, fragments, variables, type, applies));
    }

    std::shared_ptr<const Schema> schema_;
    Document document_;
};

TEST_F(CollectFields, GroupsByResponseKeyInFirstSeenOrder) {
    // c pairs the aliased field a with F's "c: b", since grouping uses the response key and not
    // the field name; the later plain a joins the first a.
    EXPECT_EQ(collect(QStringLiteral("{ b a b c: a ...F a } fragment F on Query { c: b d }"), {}, QStringLiteral("Query")),
              (QStringList{"b=b,b", "a=a,a", "c=a,b", "d=d"}));
}

TEST_F(CollectFields, AppliesSkipAndIncludeWithLiteralsAndVariables) {
    const QString source = QStringLiteral(
        "query Q($yes: Boolean!, $no: Boolean!) { a @include(if: $yes) b @include(if: $no) c @skip(if: $yes) d @skip(if: $no) "
        "e @include(if: true) @skip(if: true) f @include(if: $missing) g @skip(if: $missing) "
        "... @include(if: $no) { h } ...F @skip(if: $yes) } fragment F on Query { i }");
    const QJsonObject variables{{"yes", true}, {"no", false}};
    // Of the nodes, a passes include(yes), d passes skip(no) and g passes skip with an unbound
    // variable. e is both included and skipped, f has include with an unbound variable, and the
    // inline fragment and F are excluded, so all of these drop.
    EXPECT_EQ(collect(source, variables, QStringLiteral("Query")), (QStringList{"a=a", "d=d", "g=g"}));
}

TEST_F(CollectFields, FollowsTypeConditionsThroughInterfacesAndUnions) {
    const QString source = QStringLiteral(
        "{ __typename ... on RoomPerson { fullName } ... on ChatMessage { text } ... on Node { id } ...P ...C } "
        "fragment P on FeedItem { ... on RoomPerson { gender } } fragment C on ChatMessage { sentAt }");
    // The expected groups rely on the schema matching RoomPerson to Node and FeedItem, which
    // brings in id and, through P's nested condition, gender. The ChatMessage fragments do not
    // apply.
    EXPECT_EQ(collect(source, {}, QStringLiteral("RoomPerson")),
              (QStringList{"__typename=__typename", "fullName=fullName", "id=id", "gender=gender"}));
    EXPECT_EQ(collect(source, {}, QStringLiteral("ChatMessage")),
              (QStringList{"__typename=__typename", "text=text", "id=id", "sentAt=sentAt"}));
    // Without a schema, only exact type names apply.
    EXPECT_EQ(collect(source, {}, QStringLiteral("RoomPerson"), false),
              (QStringList{"__typename=__typename", "fullName=fullName"}));
}

TEST_F(CollectFields, SpreadsEachFragmentOnceAndSurvivesCycles) {
    // The first ...A yields a, then B's b; B's own ...A is already visited. The second ...A and
    // the top-level ...B are skipped.
    EXPECT_EQ(collect(QStringLiteral("{ ...A ...A ...B } fragment A on Query { a ...B } fragment B on Query { b ...A }"), {},
                      QStringLiteral("Query")),
              (QStringList{"a=a", "b=b"}));
    // The unknown fragment adds nothing and raises no error.
    EXPECT_EQ(collect(QStringLiteral("{ ...Missing x }"), {}, QStringLiteral("Query")), (QStringList{"x=x"}));
}

TEST_F(CollectFields, MergesSubfieldsOfFieldsUnderOneKey) {
    ParseResult<Document> parsed =
        parseDocument(QStringLiteral("{ me { id } me { fullName ...F } } fragment F on Viewer { id kind }"));
    ASSERT_TRUE(parsed.ok());
    const Document& doc = *parsed.value;
    const FragmentMap fragments = fragmentMap(doc);
    // Both me nodes share one response key, so they form a single group.
    const std::vector<FieldGroup> top = collectFields(doc.operations[0].selectionSet, fragments, {}, QStringLiteral("Query"));
    ASSERT_EQ(top.size(), 1u);
    // Without a matcher, F applies because its condition equals Viewer exactly. Its id joins the
    // first me's id, and kind comes after fullName.
    EXPECT_EQ(describe(collectSubfields(top[0].fields, fragments, {}, QStringLiteral("Viewer"))),
              (QStringList{"id=id,id", "fullName=fullName", "kind=kind"}));
}

TEST(GraphqlValueJson, ConvertsLiteralsAndSubstitutesVariables) {
    ParseResult<Document> parsed = parseDocument(QStringLiteral(
        "query Q($a: Int = 5, $b: String, $c: [ID] = [\"x\"]) { f(i: 1, fl: 2.5, s: \"t\", e: RED, n: null, t: true, "
        "l: [$a, $missing], o: {v: $b, w: $missing, x: [1]}, gone: $missing) }"));
    ASSERT_TRUE(parsed.ok());
    const OperationDefinition& op = parsed.value->operations[0];
    // a and c take their defaults, b comes from the given object, and nothing is added for an
    // undeclared variable.
    const QJsonObject variables = variablesWithDefaults(op, QJsonObject{{"b", "bee"}});
    EXPECT_EQ(variables, (QJsonObject{{"a", 5}, {"b", "bee"}, {"c", QJsonArray{"x"}}}));
    const QJsonObject args = argumentsToJson(op.selectionSet.selections[0].arguments, variables);
    // The unbound $missing becomes null inside a list, but is left out as an object field (w) and
    // as an argument (gone).
    EXPECT_EQ(args, (QJsonObject{{"i", 1}, {"fl", 2.5}, {"s", "t"}, {"e", "RED"}, {"n", QJsonValue::Null}, {"t", true},
                                 {"l", QJsonArray{5, QJsonValue::Null}}, {"o", QJsonObject{{"v", "bee"}, {"x", QJsonArray{1}}}}}));
}

} // namespace
