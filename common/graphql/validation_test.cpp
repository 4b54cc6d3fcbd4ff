/*
 * Exercises validate against a test schema that is built once for the suite. Documents go through
 * parseDocument and then validate, and the checks are made on the error messages and locations
 * that come back. A table gives each rule a document that breaks it, the expected message with its
 * first location, and a corrected document that must produce no errors. Separate tests accept a
 * realistic document, bound depth through long fragment chains, refuse documents that exceed the
 * work budget, and check that several problems are reported together and in order.
 */
#include "common/graphql/validation.h"

#include "common/graphql/parser.h"
#include "common/graphql/schema.h"
#include "common/graphql/testing/gql_printers.h"
#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

class GraphqlValidation : public ::testing::Test {
protected:
    // ASSERT_TRUE in a static function only returns from it. On failure schema_ stays null, and
    // every test that dereferences it then fails.
    static void SetUpTestSuite() {
        const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
        ASSERT_TRUE(built.ok());
        // The schema is held through a pointer created here and deleted in TearDownTestSuite, so
        // it lives exactly as long as the suite.
        schema_ = new std::shared_ptr<const Schema>(built.schema);
    }
    static void TearDownTestSuite() {
        delete schema_;
        schema_ = nullptr;
    }

    // A parse failure comes back as a single error. A row whose document does not parse therefore
    // fails on the message lookup and shows the parse error.
    static std::vector<Error> errorsOf(const QString& source, const ParseLimits& parseLimits = {},
                                       const ValidationLimits& limits = {}) {
        const ParseResult<Document> parsed = parseDocument(source, parseLimits);
        if (!parsed.ok())
            return {parsed.error};
        // The first star reads the static pointer, and the second reads the shared_ptr it holds.
        return validate(**schema_, *parsed.value, limits);
    }

    // Puts every error on its own line so a failing expectation shows the full list.
    static QString joined(const std::vector<Error>& errors) {
        QStringList out;
        for (const Error& e : errors)
            out << e.toString();
        return out.join(u'\n');
    }

    // Static so that SetUpTestSuite can fill it once for all tests.
    static std::shared_ptr<const Schema>* schema_;
};

std::shared_ptr<const Schema>* GraphqlValidation::schema_ = nullptr;

TEST_F(GraphqlValidation, EachRuleRejectsItsViolationAndAcceptsTheFix) {
    // Each row names the rule and pairs a violating document with its fixed counterpart. Where
    // possible the fix changes only the offending part.
    const struct {
        const char* rule;
        const char* invalid;
        // The other errors of the document are ignored, so a row can break more than one rule.
        const char* message;  // one of the errors of `invalid`
        // Line and column are 1-based and belong to the first location of the error. In "query A {
        // me { id } } query A …", the second query starts at column 23 because the text before it
        // is 22 characters long.
        int line;
        int column;
        // Must validate with no errors at all. This shows the rule does not reject the corrected
        // form.
        const char* valid;
    } rows[] = {
        {"operation names are unique", "query A { me { id } } query A { signedOutReason }",
         "There can be only one operation named \"A\".", 1, 23, "query A { me { id } } query B { signedOutReason }"},
        {"an anonymous operation stands alone", "{ me { id } } query B { signedOutReason }",
         "This anonymous operation must be the only defined operation.", 1, 1, "{ me { id } }"},
        {"the schema has the operation's root type", "subscription S { ticks }",
         "Schema is not configured to execute subscription operation.", 1, 1, "mutation M { logout }"},
        {"fields exist on their type", "{ me { nickname } }", "Cannot query field \"nickname\" on type \"Viewer\".", 1, 8,
         "{ me { fullName } }"},
        {"root fields exist on the root type", "mutation M { me { id } }", "Cannot query field \"me\" on type \"Mutation\".", 1, 14,
         "mutation M { logout }"},
        {"unions have no fields but __typename", "{ search(text: \"a\") { id } }",
         "Cannot query field \"id\" on type \"FeedItem\".", 1, 23, "{ search(text: \"a\") { __typename ... on Node { id } } }"},
        {"leaf fields have no selection", "{ signedOutReason { x } }",
         "Field \"signedOutReason\" must not have a selection since type \"SignedOutReason\" has no subfields.", 1, 3,
         "{ signedOutReason }"},
        {"composite fields have a selection", "{ me }",
         "Field \"me\" of type \"Viewer\" must have a selection of subfields. Did you mean \"me { ... }\"?", 1, 3, "{ me { id } }"},
        {"arguments are known", "{ classSession(id: \"1\", extra: 2) { id } }",
         "Unknown argument \"extra\" on field \"Query.classSession\".", 1, 25, "{ classSession(id: \"1\") { id } }"},
        {"arguments are unique", "{ classSession(id: \"1\", id: \"2\") { id } }", "There can be only one argument named \"id\".", 1,
         25, "{ classSession(id: \"1\") { id } }"},
        {"required arguments are given", "{ classSession { id } }",
         "Field \"classSession\" argument \"id\" of type \"ID!\" is required, but it was not provided.", 1, 3,
         "{ classSession(id: 1) { students { id } } }"},
        {"required arguments are not null", "{ classSession(id: null) { id } }", "Expected value of type \"ID!\", found null.", 1,
         20, "{ classSession(id: \"1\") { id } }"},
        {"variables are unique", "query Q($a: ID!, $a: ID!) { classSession(id: $a) { id } }",
         "There can be only one variable named \"$a\".", 1, 18, "query Q($a: ID!) { classSession(id: $a) { id } }"},
        {"variables are of input types", "query Q($v: Viewer) { me { id } }",
         "Variable \"$v\" cannot be non-input type \"Viewer\".", 1, 9, "query Q($v: Boolean!) { me @skip(if: $v) { id } }"},
        {"variable types are known", "query Q($v: Nope) { me { id } }", "Unknown type \"Nope\".", 1, 13,
         "query Q($v: Time) { echo(time: $v) }"},
        {"variables are defined", "query Q { classSession(id: $id) { id } }",
         "Variable \"$id\" is not defined by operation \"Q\".", 1, 28, "query Q($id: ID!) { classSession(id: $id) { id } }"},
        {"variables used in fragments are defined", "query Q { ...S } fragment S on Query { classSession(id: $id) { id } }",
         "Variable \"$id\" is not defined by operation \"Q\".", 1, 57,
         "query Q($id: ID!) { ...S } fragment S on Query { classSession(id: $id) { id } }"},
        {"variables are used", "query Q($id: ID) { me { id } }", "Variable \"$id\" is never used in operation \"Q\".", 1, 9,
         "query Q($id: ID) { echo(ids: [$id]) }"},
        {"nullable variables do not fill non-null positions", "query Q($id: ID) { classSession(id: $id) { id } }",
         "Variable \"$id\" of type \"ID\" used in position expecting type \"ID!\".", 1, 37,
         "query Q($id: ID = \"1\") { classSession(id: $id) { id } }"},
        {"list variables match list positions", "query Q($ids: [ID]) { sessions(ids: $ids) { id } }",
         "Variable \"$ids\" of type \"[ID]\" used in position expecting type \"[ID!]!\".", 1, 37,
         "query Q($ids: [ID!]!) { sessions(ids: $ids) { id } }"},
        {"variables inside input objects match the field type",
         "query Q($p: String) { echo(device: {label: \"x\", platform: $p}) }",
         "Variable \"$p\" of type \"String\" used in position expecting type \"DevicePlatform!\".", 1, 59,
         "query Q($p: DevicePlatform!) { echo(device: {label: \"x\", platform: $p}) }"},
        {"directive arguments take variables of their type", "query Q($b: String) { me @include(if: $b) { id } }",
         "Variable \"$b\" of type \"String\" used in position expecting type \"Boolean!\".", 1, 39,
         "query Q($b: Boolean!) { me @include(if: $b) { id } }"},
        {"variable defaults fit the type", "query Q($n: Int = \"x\") { echo(count: $n) }",
         "Int cannot represent non-integer value: \"x\"", 1, 19, "query Q($n: Int = 3) { echo(count: $n) }"},
        {"fragment names are unique", "{ ...F } fragment F on Query { me { id } } fragment F on Query { signedOutReason }",
         "There can be only one fragment named \"F\".", 1, 44, "{ ...F } fragment F on Query { me { id } }"},
        {"spread fragments exist", "{ ...Nope }", "Unknown fragment \"Nope\".", 1, 3, "{ ...F } fragment F on Query { logoutless: signedOutReason }"},
        {"fragments are used", "{ me { id } } fragment F on Query { signedOutReason }", "Fragment \"F\" is never used.", 1, 15,
         "{ me { id } ...F } fragment F on Query { signedOutReason }"},
        {"fragments are on composite types", "{ ...F } fragment F on String { x }",
         "Fragment \"F\" cannot condition on non composite type \"String\".", 1, 10, "{ ...F } fragment F on Query { signedOutReason }"},
        {"inline fragments are on composite types", "{ ... on Boolean { x } }",
         "Fragment cannot condition on non composite type \"Boolean\".", 1, 3, "{ ... on Query { signedOutReason } }"},
        {"type conditions name known types", "{ ... on Nope { x } }", "Unknown type \"Nope\".", 1, 3,
         "{ ... { signedOutReason } }"},
        {"fragments do not form cycles", "{ ...A } fragment A on Query { ...B } fragment B on Query { ...A }",
         "Cannot spread fragment \"A\" within itself via \"B\".", 1, 61,
         "{ ...A } fragment A on Query { ...B } fragment B on Query { signedOutReason }"},
        {"fragments do not spread themselves", "{ ...A } fragment A on Query { me { id } ...A }",
         "Cannot spread fragment \"A\" within itself.", 1, 42, "{ ...A } fragment A on Query { me { id } }"},
        {"spreads are possible on the parent type", "{ me { ...P } } fragment P on RoomPerson { fullName }",
         "Fragment \"P\" cannot be spread here as objects of type \"Viewer\" can never be of type \"RoomPerson\".", 1, 8,
         "{ node(id: \"1\") { ...P } } fragment P on RoomPerson { fullName }"},
        {"inline fragments are possible on the parent type", "{ search(text: \"x\") { ... on Viewer { id } } }",
         "Fragment cannot be spread here as objects of type \"FeedItem\" can never be of type \"Viewer\".", 1, 23,
         "{ search(text: \"x\") { ... on RoomPerson { id } ... on Node { id } } }"},
        {"directives are known", "{ me @live { id } }", "Unknown directive \"@live\".", 1, 6, "{ me @cached(ttl: 5) { id } }"},
        {"directives are in valid locations", "query Q @skip(if: true) { me { id } }",
         "Directive \"@skip\" may not be used on QUERY.", 1, 9, "query Q @cached { me { id } }"},
        {"directives are unique per location", "{ me @skip(if: true) @skip(if: false) { id } }",
         "The directive \"@skip\" can only be used once at this location.", 1, 22,
         "{ me @skip(if: true) @include(if: false) { id } }"},
        {"directive arguments are required", "{ me @include { id } }",
         "Directive \"@include\" argument \"if\" of type \"Boolean!\" is required, but it was not provided.", 1, 6,
         "{ me @include(if: true) { id } }"},
        {"directive arguments have the right type", "{ me @skip(if: \"yes\") { id } }",
         "Boolean cannot represent a non boolean value: \"yes\"", 1, 16, "{ me @skip(if: false) { id } }"},
        {"enum literals are values of the enum", "{ search(text: \"x\", kinds: [TEACHER, ROBOT]) { __typename } }",
         "Value \"ROBOT\" does not exist in \"AccountKind\" enum.", 1, 38,
         "{ search(text: \"x\", kinds: TEACHER) { __typename } }"},
        {"strings are not enum values", "{ search(text: \"x\", kinds: [\"TEACHER\"]) { __typename } }",
         "Enum \"AccountKind\" cannot represent non-enum value: \"TEACHER\".", 1, 29,
         "{ search(text: \"x\", kinds: [TEACHER]) { __typename } }"},
        {"input object fields are known", "mutation M { login(input: {username: \"u\", password: \"p\", nick: \"n\"}) { status } }",
         "Field \"nick\" is not defined by type \"LoginInput\".", 1, 58,
         "mutation M { login(input: {username: \"u\", password: \"p\", client: APP}) { status } }"},
        {"required input object fields are given", "mutation M { login(input: {username: \"u\"}) { status } }",
         "Field \"LoginInput.password\" of required type \"String!\" was not provided.", 1, 27,
         "mutation M { login(input: {username: \"u\", password: \"p\", schoolCode: null}) { status } }"},
        {"input object fields are unique", "mutation M { login(input: {username: \"u\", username: \"v\", password: \"p\"}) { status } }",
         "There can be only one input field named \"username\".", 1, 43,
         "mutation M { login(input: {username: \"u\", password: \"p\"}) { status } }"},
        {"null does not fill non-null input fields", "mutation M { login(input: {username: null, password: \"p\"}) { status } }",
         "Expected value of type \"String!\", found null.", 1, 38,
         "mutation M { login(input: {username: \"u\", password: \"p\", device: {label: \"l\", platform: WEB}}) { status } }"},
        {"Int literals fit 32 bits", "{ echo(count: 3000000000) }", "Int cannot represent non 32-bit signed integer value: 3000000000",
         1, 15, "{ echo(count: -2147483648, ratio: 1, flag: true, time: {any: [\"literal\"]}) }"},
        {"fields under one key are the same field", "{ me { name: fullName name: givenName } }",
         "Fields \"name\" conflict because \"fullName\" and \"givenName\" are different fields. Use different aliases on the fields "
         "to fetch both if this was intentional.",
         1, 8, "{ search(text: \"x\") { ... on RoomPerson { v: fullName } ... on ChatMessage { v: text } } }"},
        {"fields under one key have the same arguments", "{ s: classSession(id: \"1\") { id } ...F } fragment F on Query { s: classSession(id: \"2\") { id } }",
         "Fields \"s\" conflict because they have differing arguments. Use different aliases on the fields to fetch both if this "
         "was intentional.",
         1, 3, "{ s: classSession(id: \"1\") { id } ...F } fragment F on Query { s: classSession(id: \"1\") { title } }"},
    };
    // SCOPED_TRACE adds the rule name to any failure inside the loop, so a failure points at its
    // row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        const std::vector<Error> errors = errorsOf(QString::fromUtf8(row.invalid));
        // Messages are matched exactly, so a change of wording in the validator breaks the
        // matching row.
        const auto found = std::find_if(errors.begin(), errors.end(), [&](const Error& e) {
            return e.message == QString::fromUtf8(row.message);
        });
        // ASSERT stops this test at the first row whose message is missing, which keeps later
        // checks from reading past errors.end().
        ASSERT_NE(found, errors.end()) << joined(errors).toStdString();
        ASSERT_FALSE(found->locations.empty());
        // Only the first location is compared. Merge conflicts, for example, carry two locations,
        // and the table gives only the first.
        EXPECT_EQ(found->locations[0], (SourceLocation{row.line, row.column}));
        const std::vector<Error> none = errorsOf(QString::fromUtf8(row.valid));
        EXPECT_TRUE(none.empty()) << joined(none).toStdString();
    }
}

// Combines variables with defaults, a directive on the operation, @include fed by a variable,
// named fragments inside inline fragments, and one fragment spread in several places. Every rule
// must accept it, including the response-key check across the feed's inline fragments.
TEST_F(GraphqlValidation, AcceptsACatalogueStyleDocument) {
    const QString document = QStringLiteral(R"(
        query ClassroomSession($id: ID!, $withFeed: Boolean = false, $first: Int) @cached(ttl: 30) {
          classSession(id: $id) {
            ...ClassSessionFields
            feed @include(if: $withFeed) {
              __typename
              ... on RoomPerson { ...RoomPersonFields }
              ... on ChatMessage { id text sentAt author { ...RoomPersonFields } }
            }
            students(first: $first) { ...RoomPersonFields }
          }
        }
        fragment RoomPersonFields on RoomPerson { id fullName givenName gender }
        fragment ClassSessionFields on ClassSession {
          id title startsAt roomLocked micPolicyVersion
          teacher { ...RoomPersonFields }
        }
    )");
    const std::vector<Error> errors = errorsOf(document);
    EXPECT_TRUE(errors.empty()) << joined(errors).toStdString();
}

TEST_F(GraphqlValidation, BoundsDepthCountedThroughFragments) {
    // chain(n) builds an anonymous query spreading F0, with fragments F0 to F(n-1) each spreading
    // the next one and Fn selecting a field. For example, chain(2) gives F0 spreading F1, F1
    // spreading F2, and F2 selecting signedOutReason.
    auto chain = [](int length) {
        QString doc = QStringLiteral("{ ...F0 }\n");
        for (int i = 0; i < length; ++i)
            doc += QStringLiteral("fragment F%1 on Query { ...F%2 }\n").arg(i).arg(i + 1);
        doc += QStringLiteral("fragment F%1 on Query { signedOutReason }\n").arg(length);
        return doc;
    };
    // Thirty levels of spreads stay under the default maxDepth of 64.
    EXPECT_TRUE(errorsOf(chain(30)).empty());
    // Seventy levels go past the default bound, so the first error must be the depth error.
    const std::vector<Error> deep = errorsOf(chain(70));
    ASSERT_FALSE(deep.empty());
    // The 64 in the message comes from the default ValidationLimits.
    EXPECT_EQ(deep[0].message, u"The operation nests deeper than 64 levels.");

    // A chain far longer than the call stack could follow one frame per fragment.
    ParseLimits roomy;
    // The larger parse limits let a document of fifty thousand fragments be parsed, so it is
    // validation that has to refuse it.
    roomy.maxSourceLength = 16 * 1024 * 1024;
    roomy.maxTokens = 2'000'000;
    // Such a chain must still end with the same depth error instead of running out of stack.
    const std::vector<Error> hostile = errorsOf(chain(50'000), roomy);
    ASSERT_FALSE(hostile.empty());
    EXPECT_EQ(hostile[0].message, u"The operation nests deeper than 64 levels.");
}

TEST_F(GraphqlValidation, RefusesDocumentsThatNeedTooMuchWork) {
    // Fifty operations that each reach a chain of thirty fragments.
    QString doc;
    // Every operation reaches the whole fragment chain. The work therefore grows with the number
    // of operations times the chain length, while the text stays small.
    for (int i = 0; i < 50; ++i)
        doc += QStringLiteral("query Q%1 { ...F0 }\n").arg(i);
    for (int i = 0; i < 30; ++i)
        doc += QStringLiteral("fragment F%1 on Query { signedOutReason ...F%2 }\n").arg(i).arg(i + 1);
    // The last fragment ends the chain without a spread, so the document has no cycle.
    doc += QStringLiteral("fragment F30 on Query { signedOutReason }\n");
    // Under the default budget of one million steps this document is valid.
    EXPECT_TRUE(errorsOf(doc).empty());

    ValidationLimits tight;
    // With the budget cut to a thousand steps, the same document must be refused.
    tight.maxWork = 1000;
    const std::vector<Error> errors = errorsOf(doc, {}, tight);
    // Exactly one error is expected, which shows that once the work budget runs out, only the
    // refusal is reported.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, u"The document is too complex to validate.");
}

TEST_F(GraphqlValidation, ReportsEveryProblemOfADocument) {
    // This document holds three unrelated problems: an unknown field, a missing required argument,
    // and an unused variable.
    const std::vector<Error> errors = errorsOf(QStringLiteral("query Q($unused: Int) { me { nope } classSession { id } }"));
    QStringList messages;
    for (const Error& e : errors)
        messages << e.message;
    // The expected order follows the order in which the rules run, not the position of each
    // problem in the text. The unused variable comes first in the source yet is reported last.
    EXPECT_EQ(messages, (QStringList{
                            "Cannot query field \"nope\" on type \"Viewer\".",
                            "Field \"classSession\" argument \"id\" of type \"ID!\" is required, but it was not provided.",
                            "Variable \"$unused\" is never used in operation \"Q\".",
                        }));
}

} // namespace
