/*
 * Tests the GraphQL printer by parsing sample documents, printing them in both styles, reparsing
 * the output and comparing the trees structurally, and by checking exact pretty and compact
 * layouts, value printing with and without sorted object fields, and string escaping. The `same*`
 * helpers walk two trees in parallel and compare names, kinds and children while ignoring source
 * locations. `parsed` turns a parse failure into a test failure and still returns a document, so
 * each test can run to its end.
 */
#include "common/graphql/printer.h"

#include "common/graphql/parser.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

// Structural equality of two trees, source locations and string styles aside.
bool sameValue(const Value& a, const Value& b) {
    // Kind, scalar parts and child counts are compared first, so the loops below can index both
    // vectors with the same position without going out of range.
    if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text || a.items.size() != b.items.size() ||
        a.fields.size() != b.fields.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!sameValue(a.items[i], b.items[i]))
            return false;
    // Object fields are compared by position, not by name, so {a: 1, b: 2} and {b: 2, a: 1} count
    // as different. This is why the round trip also shows that unsorted printing keeps source
    // order.
    for (size_t i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].name != b.fields[i].name || !sameValue(a.fields[i].value, b.fields[i].value))
            return false;
    return true;
}

bool sameArguments(const std::vector<Argument>& a, const std::vector<Argument>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameValue(a[i].value, b[i].value))
            return false;
    return true;
}

bool sameDirectives(const std::vector<Directive>& a, const std::vector<Directive>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameArguments(a[i].arguments, b[i].arguments))
            return false;
    return true;
}

bool sameSelections(const SelectionSet& a, const SelectionSet& b) {
    if (a.selections.size() != b.selections.size())
        return false;
    for (size_t i = 0; i < a.selections.size(); ++i) {
        const Selection& x = a.selections[i];
        const Selection& y = b.selections[i];
        // Every member is compared whatever the selection kind, and child selection sets are
        // compared recursively to any depth.
        if (x.kind != y.kind || x.alias != y.alias || x.name != y.name || x.typeCondition != y.typeCondition ||
            !sameArguments(x.arguments, y.arguments) || !sameDirectives(x.directives, y.directives) ||
            !sameSelections(x.selectionSet, y.selectionSet))
            return false;
    }
    return true;
}

bool sameDocument(const Document& a, const Document& b) {
    if (a.operations.size() != b.operations.size() || a.fragments.size() != b.fragments.size())
        return false;
    for (size_t i = 0; i < a.operations.size(); ++i) {
        const OperationDefinition& x = a.operations[i];
        const OperationDefinition& y = b.operations[i];
        if (x.type != y.type || x.name != y.name || x.variables.size() != y.variables.size() ||
            !sameDirectives(x.directives, y.directives) || !sameSelections(x.selectionSet, y.selectionSet))
            return false;
        for (size_t v = 0; v < x.variables.size(); ++v) {
            const VariableDefinition& p = x.variables[v];
            const VariableDefinition& q = y.variables[v];
            // Default values must be present on both sides or absent on both, and their contents
            // are compared only when present. Types are compared with TypeRef's own equality.
            if (p.name != q.name || !(p.type == q.type) || p.defaultValue.has_value() != q.defaultValue.has_value() ||
                (p.defaultValue && !sameValue(*p.defaultValue, *q.defaultValue)) || !sameDirectives(p.directives, q.directives))
                return false;
        }
    }
    for (size_t i = 0; i < a.fragments.size(); ++i) {
        const FragmentDefinition& x = a.fragments[i];
        const FragmentDefinition& y = b.fragments[i];
        if (x.name != y.name || x.typeCondition != y.typeCondition || !sameDirectives(x.directives, y.directives) ||
            !sameSelections(x.selectionSet, y.selectionSet))
            return false;
    }
    return true;
}

Document parsed(const QString& source) {
    ParseResult<Document> result = parseDocument(source);
    // On failure, the message carries both the parser error and the source. The empty Document
    // returned then makes the comparisons fail instead of dereferencing an empty value.
    EXPECT_TRUE(result.ok()) << result.error.toString().toStdString() << "\n" << source.toStdString();
    return result.ok() ? std::move(*result.value) : Document{};
}

// The samples cover the shorthand query, aliases, variables with nested object and list defaults,
// escaped quotes, non-ASCII text, directives on operations and selections, inline fragments with
// and without a type condition, block strings, nested lists, and a fragment written before its
// query.
const char* const kSamples[] = {
    "{ me { id } }",
    "query ClassroomMe { me { ...ViewerFields } signedOutReason }\n"
    "fragment ViewerFields on Viewer { id fullName givenName kind roles school { code name } }",
    "query ClassroomUpcomingDays($d1: String!, $d2: String!) { d1: myDay(date: $d1) { ...Day } d2: myDay(date: $d2) { ...Day } }\n"
    "fragment Day on MyDay { date lessons { title } }",
    "mutation ClassroomLogin($input: LoginInput! = {username: \"an\", password: \"p\\\"w\", device: {label: \"Máy của An\", platform: MACOS}}) "
    "{ login(input: $input) { status viewer { id } } }",
    "query Q($on: Boolean = true, $ids: [ID!] = [\"1\", \"2\"]) @cached(ttl: 5) { feed @include(if: $on) { __typename "
    "... on RoomPerson { fullName } ... @skip(if: false) { id } } list(ids: $ids, n: -1.5e3, e: null, b: [true, false], o: {}) }",
    "subscription S { ticks }",
    "{ a(s: \"\"\"\n  block\n    text \\\"\"\" here\n\"\"\", t: \"tab\\tnew\\nline\\u0001 é 😀\") }",
    "{ a: b, c: d(x: {y: [[1], [2, 3]], z: {w: ENUM}}) }",
    "fragment A on T { ...B } fragment B on T { x } query { ...A }",
};

TEST(GraphqlPrinter, RoundTripsEveryConstructInBothStyles) {
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        const Document original = parsed(QString::fromUtf8(sample));
        for (PrintStyle style : {PrintStyle::Pretty, PrintStyle::Compact}) {
            const QString printed = print(original, style);
            // The last sample puts fragments before the query, but printing moves operations
            // first. The check still holds because sameDocument compares operations and fragments
            // as separate lists.
            const Document reparsed = parsed(printed);
            EXPECT_TRUE(sameDocument(original, reparsed)) << printed.toStdString();
            // Printing the reparsed tree must give identical text, so printed output is a fixed
            // point in each style.
            EXPECT_EQ(print(reparsed, style), printed);
        }
    }
}

TEST(GraphqlPrinter, PrettyOutputIsIndentedAndOperationsComeFirst) {
    const Document doc = parsed(QStringLiteral(
        "fragment F on Viewer { id } query ClassroomMe($a: Int = 1) @cached { me { ...F school { code } } "
        "x: echo(count: $a, ids: [\"1\"], device: {label: \"l\", platform: WEB}) }"));
    // The fragment came first in the source but is printed after the query. Definitions are
    // separated by one blank line, there is no trailing newline, and arguments stay on one line.
    EXPECT_EQ(print(doc), QStringLiteral("query ClassroomMe($a: Int = 1) @cached {\n"
                                         "  me {\n"
                                         "    ...F\n"
                                         "    school {\n"
                                         "      code\n"
                                         "    }\n"
                                         "  }\n"
                                         "  x: echo(count: $a, ids: [\"1\"], device: {label: \"l\", platform: WEB})\n"
                                         "}\n"
                                         "\n"
                                         "fragment F on Viewer {\n"
                                         "  id\n"
                                         "}"));
    // An anonymous query prints in shorthand form, without the `query` keyword.
    EXPECT_EQ(print(parsed(QStringLiteral("{ a }"))), QStringLiteral("{\n  a\n}"));
}

TEST(GraphqlPrinter, CompactOutputSeparatesOnlyWhereTokensWouldMerge) {
    const struct {
        const char* source;
        const char* compact;
    } rows[] = {
        {"{ a b c }", "{a b c}"},
        {"{ a(x: [1, -2, 3.5, A, \"\", \"\"]) }", "{a(x:[1 -2 3.5 A\"\" \"\"])}"},
        {"query Q($a: [Int!]! = [1]) { a }", "query Q($a:[Int!]!=[1]){a}"},
        {"{ ... on T { a } ...F }", "{...on T{a}...F}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(print(parsed(QString::fromUtf8(row.source)), PrintStyle::Compact), QString::fromUtf8(row.compact));
    }
}

TEST(GraphqlPrinter, PrintsValuesAndStrings) {
    const Document doc = parsed(QStringLiteral("{ a(o: {z: 1, a: {y: 2, b: [{d: 1, c: 2}]}}) }"));
    const Value& value = doc.operations[0].selectionSet.selections[0].arguments[0].value;
    EXPECT_EQ(printValue(value), u"{z: 1, a: {y: 2, b: [{d: 1, c: 2}]}}");
    // With sorting, fields are ordered inside nested objects and inside objects held in lists: {d:
    // 1, c: 2} becomes {c: 2, d: 1}.
    EXPECT_EQ(printValue(value, true), u"{a: {b: [{c: 2, d: 1}], y: 2}, z: 1}");

    EXPECT_EQ(printString(u"plain"), u"\"plain\"");
    EXPECT_EQ(printString(QStringLiteral("q\"b\\n\nt\tc") + QChar(0x01) + QChar(0x9F) + QStringLiteral("é")),
              QStringLiteral("\"q\\\"b\\\\n\\nt\\tc\\u0001\\u009Fé\""));
}

} // namespace
