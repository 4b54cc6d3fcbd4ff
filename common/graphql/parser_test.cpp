/*
 * Exercises parseDocument and parseTypeSystem from the outside with table-driven gtest cases.
 * Accepted executable documents are printed back in compact style and compared as strings, and
 * parsed trees are inspected for names, 1-based source locations and value kinds. String literals
 * are checked after decoding, and rejected sources are checked for their exact message, line and
 * column. The remaining tests pin the resource limits (nesting depth, source length and token
 * count), including that very deep input fails with the depth message instead of exhausting the
 * stack.
 */
#include "common/graphql/parser.h"

#include "common/graphql/lexer.h"
#include "common/graphql/printer.h"
#include "common/graphql/testing/gql_printers.h"
#include "common/graphql/testing/test_schema.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace vl::gql;

// Parses with default limits, then prints in compact style, so each expected string in the tables
// is compact printer output rather than a dump of the tree. A failed parse records a test failure
// carrying the error text and returns an empty string, so the row's comparison fails too and
// parsed.value is never dereferenced on an error result.
QString compact(const QString& source) {
    const ParseResult<Document> parsed = parseDocument(source);
    EXPECT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
    return parsed.ok() ? print(*parsed.value, PrintStyle::Compact) : QString();
}

// Compact printing drops every space that does not separate two tokens, so comparing against it
// checks structure, order and literal spelling while ignoring layout and ignored tokens. In the
// third row, variable definitions print with no separator ($d1:String!$d2) because ! and $ cannot
// run together.
TEST(GraphqlParser, ParsesEveryExecutableConstruct) {
    const struct {
        const char* source;
        const char* compact;
    } rows[] = {
        {"{ me { id } }", "{me{id}}"},
        {"query ClassroomMe { me { ...ViewerFields } signedOutReason }\n"
         "fragment ViewerFields on Viewer { id fullName school { code name } }",
         "query ClassroomMe{me{...ViewerFields}signedOutReason}fragment ViewerFields on Viewer{id fullName school{code name}}"},
        {"query Days($d1: String!, $d2: String!) { d1: myDay(date: $d1) { date } d2: myDay(date: $d2) { date } }",
         "query Days($d1:String!$d2:String!){d1:myDay(date:$d1){date}d2:myDay(date:$d2){date}}"},
        {"query Q($a: Int = 1, $b: [ID!]! = [\"x\"], $c: LoginInput = {username: \"u\", client: WEB}) { echo(count: $a) }",
         "query Q($a:Int=1$b:[ID!]!=[\"x\"]$c:LoginInput={username:\"u\"client:WEB}){echo(count:$a)}"},
        {"query Q($on: Boolean!) { me @include(if: $on) { id @skip(if: false) } }",
         "query Q($on:Boolean!){me@include(if:$on){id@skip(if:false)}}"},
        {"{ feed { __typename ... on RoomPerson { fullName } ... @include(if: true) { id } ... { id } } }",
         "{feed{__typename...on RoomPerson{fullName}...@include(if:true){id}...{id}}}"},
        {"{ a(i: -12, f: -1.5e3, g: 0.25E+2, s: \"x\", t: true, u: false, n: null, e: RED) }",
         "{a(i:-12 f:-1.5e3 g:0.25E+2 s:\"x\"t:true u:false n:null e:RED)}"},
        {"{ a(l: [[1, 2], [], [null]], o: {x: {y: [1]}, z: {}}) }", "{a(l:[[1 2][][null]]o:{x:{y:[1]}z:{}})}"},
        {"mutation ClassroomLogout { logout }", "mutation ClassroomLogout{logout}"},
        {"subscription S { ticks }", "subscription S{ticks}"},
        {"query @cached(ttl: 5) { a }", "query@cached(ttl:5){a}"},
        {"query Q($v: Int @deprecated) { a }", "query Q($v:Int@deprecated){a}"},
        // Ignored tokens: commas, comments, byte order mark, CRLF.
        {"\xEF\xBB\xBF# leading comment\r\n{ a, b,, c # trailing\r\n }", "{a b c}"},
        // Keywords are ordinary names where a name is expected.
        {"{ query mutation fragment on type null: true }", "{query mutation fragment on type null:true}"},
        {"fragment F on T @dir { a }", "fragment F on T@dir{a}"},
    };
    for (const auto& row : rows) {
        // Tags any failure inside this iteration with the row's source, so the failing row can be
        // found in the output.
        SCOPED_TRACE(row.source);
        EXPECT_EQ(compact(QString::fromUtf8(row.source)), QString::fromUtf8(row.compact));
    }
}

// Checks what the compact round trip cannot show: tree shape and line/column locations. The
// operation starts at 1:1, the aliased field at 2:3 after two spaces of indentation, and the
// spread at 3:5 after four.
TEST(GraphqlParser, KeepsNamesLocationsAndValueKinds) {
    const QString source = QStringLiteral("query Q($id: ID! = \"7\") {\n  s: classSession(id: $id) {\n    ...F @skip(if: true)\n  }\n}\n"
                                          "fragment F on ClassSession { id }");
    const ParseResult<Document> parsed = parseDocument(source);
    // ASSERT stops the test here on failure, so the dereference of parsed.value below only runs on
    // a successful result.
    ASSERT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
    const Document& doc = *parsed.value;
    ASSERT_EQ(doc.operations.size(), 1u);
    ASSERT_EQ(doc.fragments.size(), 1u);
    const OperationDefinition& op = doc.operations[0];
    EXPECT_EQ(op.name, u"Q");
    EXPECT_EQ(op.location, (SourceLocation{1, 1}));
    ASSERT_EQ(op.variables.size(), 1u);
    EXPECT_EQ(op.variables[0].name, u"id");
    EXPECT_EQ(op.variables[0].type.toString(), u"ID!");
    ASSERT_TRUE(op.variables[0].defaultValue);
    // The default "7" is a quoted literal, so its kind is String even though the variable is
    // declared ID!; kind follows the literal's syntax.
    EXPECT_EQ(op.variables[0].defaultValue->kind, Value::Kind::String);
    const Selection& field = op.selectionSet.selections[0];
    EXPECT_EQ(field.alias, u"s");
    EXPECT_EQ(field.name, u"classSession");
    // With an alias present, responseKey is the alias s, not the field name classSession.
    EXPECT_EQ(field.responseKey(), u"s");
    EXPECT_EQ(field.location, (SourceLocation{2, 3}));
    ASSERT_EQ(field.arguments.size(), 1u);
    EXPECT_EQ(field.arguments[0].value.kind, Value::Kind::Variable);
    // A variable value keeps its name in text without the leading $.
    EXPECT_EQ(field.arguments[0].value.text, u"id");
    const Selection& spread = field.selectionSet.selections[0];
    EXPECT_EQ(spread.kind, Selection::Kind::FragmentSpread);
    EXPECT_EQ(spread.name, u"F");
    EXPECT_EQ(spread.location, (SourceLocation{3, 5}));
    ASSERT_EQ(spread.directives.size(), 1u);
    EXPECT_EQ(spread.directives[0].name, u"skip");
    EXPECT_EQ(doc.fragment(u"F")->typeCondition, u"ClassSession");
}

TEST(GraphqlParser, DecodesStrings) {
    const struct {
        const char* literal;
        const char* decoded;
    } rows[] = {
        {R"("plain")", "plain"},
        {R"("q\"b\\s\/n\nt\tr\rb\bf\f")", "q\"b\\s/n\nt\tr\rb\bf\f"},
        {R"("\u00e9\u0110")", "éĐ"},
        {R"("\uD83D\uDE00 and \u{1F600}")", "😀 and 😀"},
        {"\"Trần Đức\"", "Trần Đức"},
        {"\"\"\"\n    Hello,\n      World!\n\n    Yours,\n      GraphQL.\n  \"\"\"", "Hello,\n  World!\n\nYours,\n  GraphQL."},
        {"\"\"\"  first\n  second\"\"\"", "  first\nsecond"},
        {R"("""a \""" b \n""")", "a \"\"\" b \\n"},
        {"\"\"\"\"\"\"", ""},
        {"\"\"\"\r\n  x\r\n\r\n  y\r\n\"\"\"", "x\n\ny"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.literal);
        const ParseResult<Document> parsed = parseDocument(QStringLiteral("{ a(s: %1) }").arg(QString::fromUtf8(row.literal)));
        ASSERT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
        // The literal is the only argument of the only field of the only operation, so these fixed
        // indexes reach it.
        const Value& value = parsed.value->operations[0].selectionSet.selections[0].arguments[0].value;
        EXPECT_EQ(value.kind, Value::Kind::String);
        EXPECT_EQ(value.text, QString::fromUtf8(row.decoded));
    }
}

// Selects which of the two public parsers parseError runs.
enum Grammar { Executable, TypeSystem };

// The error parsing source with the grammar reports, or nothing when the source parses.
std::optional<Error> parseError(Grammar grammar, const QString& source) {
    // Generic lambda because the two parsers return ParseResult of different document types; only
    // the error is kept.
    const auto errorOf = [](const auto& parsed) { return parsed.ok() ? std::nullopt : std::optional<Error>(parsed.error); };
    return grammar == Executable ? errorOf(parseDocument(source)) : errorOf(parseTypeSystem(source));
}

TEST(GraphqlParser, RejectsInvalidDocumentsWithLineAndColumn) {
    const struct {
        Grammar grammar;
        const char* source;
        int line;
        int column;
        const char* message;
    } rows[] = {
        {Executable, "", 1, 1, "Syntax Error: Unexpected <EOF>."},
        {Executable, "{", 1, 2, "Syntax Error: Expected Name, found <EOF>."},
        {Executable, "{ me { } }", 1, 8, "Syntax Error: Expected Name, found \"}\"."},
        {Executable, "{ a }}", 1, 6, "Syntax Error: Unexpected \"}\"."},
        {Executable, "{ a(x: ) }", 1, 8, "Syntax Error: Unexpected \")\"."},
        {Executable, "{ a() }", 1, 5, "Syntax Error: Expected Name, found \")\"."},
        {Executable, "query Q($a: Int = $b) { a }", 1, 19, "Syntax Error: Unexpected variable \"$b\" in constant value."},
        {Executable, "query Q($a) { a }", 1, 11, "Syntax Error: Expected \":\", found \")\"."},
        {Executable, "query Q($a: [Int) { a }", 1, 17, "Syntax Error: Expected \"]\", found \")\"."},
        {Executable, "{ a(x: {b: 1, c}) }", 1, 16, "Syntax Error: Expected \":\", found \"}\"."},
        {Executable, "{ a(x: [1, 2) }", 1, 13, "Syntax Error: Unexpected \")\"."},
        {Executable, "{ a @ }", 1, 7, "Syntax Error: Expected Name, found \"}\"."},
        {Executable, "{ ...on { a } }", 1, 9, "Syntax Error: Expected Name, found \"{\"."},
        {Executable, "fragment on on T { a }", 1, 10, "Syntax Error: Unexpected Name \"on\"."},
        {Executable, "{ a(x: \"open) }", 1, 16, "Syntax Error: Unterminated string."},
        {Executable, "{ a(x: \"line\nbreak\") }", 1, 13, "Syntax Error: Unterminated string."},
        {Executable, "{ a(x: \"\"\"never closed) }", 1, 26, "Syntax Error: Unterminated string."},
        {Executable, "{ a(x: \"\\q\") }", 1, 9, "Syntax Error: Invalid character escape sequence: \"\\q\"."},
        {Executable, "{ a(x: \"\\uD800\") }", 1, 9, "Syntax Error: Invalid Unicode escape sequence: \"\\uD800\"."},
        {Executable, "{ a(x: \"\\u12\") }", 1, 9, "Syntax Error: Invalid Unicode escape sequence: \"\\u12\")\"."},
        {Executable, "{ a(x: 01) }", 1, 9, "Syntax Error: Invalid number, unexpected digit after 0: \"1\"."},
        {Executable, "{ a(x: 1.) }", 1, 10, "Syntax Error: Invalid number, expected digit but got: \")\"."},
        {Executable, "{ a(x: 1a) }", 1, 9, "Syntax Error: Invalid number, expected digit but got: \"a\"."},
        {Executable, "{ a(x: -) }", 1, 9, "Syntax Error: Invalid number, expected digit but got: \")\"."},
        {Executable, "{ a(x: .5) }", 1, 8, "Syntax Error: Unexpected character: \".\"."},
        {Executable, "{ a }\n  %", 2, 3, "Syntax Error: Unexpected character: \"%\"."},
        {Executable, "{ a \x07 }", 1, 5, "Syntax Error: Unexpected character: U+0007."},
        {Executable, "query Q {\r\n  a(x: 1.e)\r\n}", 2, 10, "Syntax Error: Invalid number, expected digit but got: \"e\"."},
        {Executable, "type Query { a: Int }", 1, 1, "Syntax Error: Type system definitions are not allowed in an executable document (\"type\")."},
        {Executable, "\"doc\" query { a }", 1, 1, "Syntax Error: Descriptions are not allowed in an executable document."},
        {TypeSystem, "type Query { }", 1, 14, "Syntax Error: Expected Name, found \"}\"."},
        {TypeSystem, "type Query { a }", 1, 16, "Syntax Error: Expected \":\", found \"}\"."},
        {TypeSystem, "enum E { A true }", 1, 12, "Syntax Error: true is reserved and cannot be used for an enum value."},
        {TypeSystem, "query { a }", 1, 1, "Syntax Error: Operations and fragments are not allowed in a type system document."},
        {TypeSystem, "{ a }", 1, 1, "Syntax Error: Operations are not allowed in a type system document."},
        {TypeSystem, "type T { a(x: Int = $v): Int }", 1, 21, "Syntax Error: Unexpected variable \"$v\" in constant value."},
        {TypeSystem, "directive @d on FIELD | NOWHERE", 1, 25, "Syntax Error: Unexpected Name \"NOWHERE\"."},
        {TypeSystem, "schema { query: Q, other: O }", 1, 20, "Syntax Error: Unexpected Name \"other\"."},
        {TypeSystem, "\"doc\" extend type T { a: Int }", 1, 7, "Syntax Error: Unexpected Name \"extend\"."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        const std::optional<Error> error = parseError(row.grammar, QString::fromUtf8(row.source));
        // A row whose source parses fails here, before error is dereferenced.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, QString::fromUtf8(row.message));
        // Every syntax error here is expected to carry exactly one location.
        ASSERT_EQ(error->locations.size(), 1u);
        EXPECT_EQ(error->locations[0], (SourceLocation{row.line, row.column}));
    }
}

// Builds four inputs 200,000 levels deep (selection sets, list values, input objects and list
// types) and expects each to fail with the default 64-level message. If the depth check did not
// stop parsing early, this input would overflow the stack instead of returning an error.
TEST(GraphqlParser, RefusesHostileNestingWithoutRecursingIntoIt) {
    const int depth = 200'000;  // far past what the call stack could take one frame per level
    const struct {
        QString source;
    } rows[] = {
        {QStringLiteral("{a").repeated(depth) + QStringLiteral("}").repeated(depth)},
        {QStringLiteral("{ a(x: ") + QStringLiteral("[").repeated(depth) + QStringLiteral("]").repeated(depth) + QStringLiteral(" ) }")},
        {QStringLiteral("{ a(x: ") + QStringLiteral("{b:").repeated(depth) + QStringLiteral("}").repeated(depth) + QStringLiteral(" ) }")},
        {QStringLiteral("query Q($v: ") + QStringLiteral("[").repeated(depth) + QStringLiteral("Int") + QStringLiteral("]").repeated(depth) + QStringLiteral(") { a }")},
    };
    for (const auto& row : rows) {
        const ParseResult<Document> parsed = parseDocument(row.source);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error.message, u"Syntax Error: The document nests deeper than 64 levels.");
    }
}

// With maxDepth 10, ten nested "{a" are accepted and eleven rejected. Each "{a" takes two columns,
// so the eleventh { sits at column 1 + 10×2 = 21, which is where the error is reported.
TEST(GraphqlParser, NestingUpToTheLimitIsAccepted) {
    ParseLimits limits;
    limits.maxDepth = 10;
    auto nested = [](int levels) { return QStringLiteral("{a").repeated(levels) + QStringLiteral("}").repeated(levels); };
    EXPECT_TRUE(parseDocument(nested(10), limits).ok());
    const ParseResult<Document> over = parseDocument(nested(11), limits);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error.locations[0], (SourceLocation{1, 21}));
}

// A 2 MiB string argument exceeds the 1048576-character source limit, and that message has no
// "Syntax Error:" prefix, unlike the token limit. Then 150,000 field names exceed the 100000-token
// limit even though the whole source is within the length limit.
TEST(GraphqlParser, RefusesOversizedSourcesAndTooManyTokens) {
    const ParseResult<Document> huge = parseDocument(QStringLiteral("{ a(s: \"%1\") }").arg(QString(2 * 1024 * 1024, u'x')));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error.message, u"The document is longer than 1048576 characters.");

    const ParseResult<Document> many = parseDocument(u'{' + QStringLiteral(" a").repeated(150'000) + u'}');
    ASSERT_FALSE(many.ok());
    EXPECT_EQ(many.error.message, u"Syntax Error: The document has more than 100000 tokens.");
}

// Reads the shared test schema SDL, so the counts and indexes below depend on that schema's
// contents and order.
TEST(GraphqlParser, ParsesTypeSystemDocuments) {
    const ParseResult<TypeSystemDocument> parsed = parseTypeSystem(vl::gql::testing::testSchemaSdl());
    ASSERT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
    const TypeSystemDocument& doc = *parsed.value;
    ASSERT_EQ(doc.schemas.size(), 1u);
    EXPECT_EQ(doc.schemas[0].description, u"A small school API for tests.");
    ASSERT_EQ(doc.schemas[0].roots.size(), 2u);
    EXPECT_EQ(doc.schemas[0].roots[1].operation, OperationType::Mutation);
    EXPECT_EQ(doc.schemas[0].roots[1].type, u"Mutation");
    ASSERT_EQ(doc.directives.size(), 1u);
    EXPECT_EQ(doc.directives[0].name, u"cached");
    EXPECT_EQ(doc.directives[0].locations, (std::vector<QString>{QStringLiteral("FIELD"), QStringLiteral("QUERY")}));

    // Linear search by name; on a miss it records a non-fatal failure naming the type and returns
    // the first type so the caller still gets a reference.
    auto type = [&](QStringView name) -> const TypeDefinition& {
        for (const TypeDefinition& t : doc.types)
            if (t.name == name)
                return t;
        ADD_FAILURE() << "no type " << name.toString().toStdString();
        return doc.types.front();
    };
    EXPECT_EQ(type(u"Time").kind, TypeKind::Scalar);
    EXPECT_EQ(type(u"AccountKind").description, u"Kinds of account.");
    EXPECT_EQ(type(u"AccountKind").enumValues.size(), 4u);
    EXPECT_EQ(type(u"Viewer").interfaces, (std::vector<QString>{QStringLiteral("Node")}));
    EXPECT_EQ(type(u"FeedItem").members, (std::vector<QString>{QStringLiteral("RoomPerson"), QStringLiteral("ChatMessage")}));
    const TypeDefinition& session = type(u"ClassSession");
    // Index 4 relies on the field order in the test schema; reordering its ClassSession fields
    // breaks this lookup.
    const FieldDefinition& students = session.fields[4];
    EXPECT_EQ(students.name, u"students");
    EXPECT_EQ(students.description, u"Students in the room, in roster order.");
    EXPECT_EQ(students.type.toString(), u"[RoomPerson!]!");
    ASSERT_EQ(students.arguments.size(), 2u);
    ASSERT_TRUE(students.arguments[0].defaultValue);
    // An Int default keeps its source spelling in text.
    EXPECT_EQ(students.arguments[0].defaultValue->text, u"10");
    const TypeDefinition& login = type(u"LoginInput");
    EXPECT_EQ(login.kind, TypeKind::InputObject);
    ASSERT_TRUE(login.inputFields[3].defaultValue);
    EXPECT_EQ(login.inputFields[3].defaultValue->kind, Value::Kind::Enum);
}

// Types, including extensions, land in source order: interfaces A and B, type T, union U, then
// extend type T at index 4 and extend union U at index 5. The extend schema goes to schemas and
// the directive to directives. The source also checks that a leading & in implements and a leading
// | in a union or directive locations are accepted, and that B may name C, which is never defined.
TEST(GraphqlParser, ParsesTypeSystemExtensionsAndVariants) {
    const QString sdl = QStringLiteral(
        "interface A { a: Int }\ninterface B implements A & C { a: Int }\n"
        "type T implements & A & B @key(fields: \"a\") { a: Int @deprecated(reason: \"old\") }\n"
        "union U = | T\nextend type T { b: String }\nextend union U = V\nextend schema { subscription: S }\n"
        "directive @key(fields: String!) repeatable on | OBJECT | INTERFACE\n");
    const ParseResult<TypeSystemDocument> parsed = parseTypeSystem(sdl);
    ASSERT_TRUE(parsed.ok()) << parsed.error.toString().toStdString();
    const TypeSystemDocument& doc = *parsed.value;
    ASSERT_EQ(doc.types.size(), 6u);
    EXPECT_EQ(doc.types[1].interfaces, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(doc.types[2].interfaces.size(), 2u);
    EXPECT_EQ(doc.types[2].directives[0].name, u"key");
    EXPECT_TRUE(doc.types[4].extension);
    EXPECT_EQ(doc.types[4].fields[0].name, u"b");
    EXPECT_TRUE(doc.types[5].extension);
    EXPECT_TRUE(doc.schemas[0].extension);
    EXPECT_TRUE(doc.directives[0].repeatable);
}

} // namespace
