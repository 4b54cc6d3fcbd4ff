/*
 * Checks scanDocument against a table of GraphQL texts. Each case compares the definitions found,
 * the fragment names spread and the well-formed flag with the expected values.
 */
#include "app/api/document_scan.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::api {
namespace {

using K = DefinitionKind;

TEST(DocumentScan, FindsDefinitionsAndNamedSpreads) {
    // wellFormed defaults to true, so only the three faulty-input cases spell it out.
    struct Case {
        const char* name;
        const char* text;
        QList<ScannedDefinition> definitions;
        QStringList spreads;
        bool wellFormed = true;
    };
    // The unterminated and unbalanced cases still list the definition met before the fault. The
    // empty text yields no definitions yet counts as well formed. A spread inside a string or
    // comment is not counted, and a keyword used as a value is not taken for a definition.
    const Case cases[] = {
        {"named query", "query ClassroomMe { me { ...MeFields } }", {{K::Query, "ClassroomMe"}}, {"MeFields"}},
        {"mutation with variables",
         "mutation ClassroomGiveStar($id: ID!, $k: String = \"...Fake\") { giveStar(id: $id) { ok } }",
         {{K::Mutation, "ClassroomGiveStar"}},
         {}},
        {"keyword as a default value is no definition",
         "query Q($m: Mode = query, $o: In = {fragment: mutation}) { x }",
         {{K::Query, "Q"}},
         {}},
        {"anonymous query", "{ a { ...A } }", {{K::Query, ""}}, {"A"}},
        {"anonymous with keyword", "query ($a: Int) { a }", {{K::Query, ""}}, {}},
        {"fragment with nested spreads",
         "fragment RoomFields on Room { id teacher { ...PersonFields } inner { ...PersonFields ...TurnFields } }",
         {{K::Fragment, "RoomFields"}},
         {"PersonFields", "TurnFields"}},
        {"inline fragments are not spreads",
         "query Q { node { ... on Board { id } ... @include(if: true) { x } ...on Page { y } ... { z } } }",
         {{K::Query, "Q"}},
         {}},
        {"comments and strings hide spreads",
         "# ...Hidden\nquery Q { a(t: \"...Str\", b: \"\"\"\n...Block \\\"\"\" still\n\"\"\") { ...Real } } # ...Tail",
         {{K::Query, "Q"}},
         {"Real"}},
        {"several definitions in order",
         "query A { ...F } fragment F on T { ...G } fragment G on T { id }",
         {{K::Query, "A"}, {K::Fragment, "F"}, {K::Fragment, "G"}},
         {"F", "G"}},
        {"byte order mark and commas", "\xEF\xBB\xBFquery A, { a, b }", {{K::Query, "A"}}, {}},
        {"unterminated string", "query A { a(t: \"open) }", {{K::Query, "A"}}, {}, false},
        {"unterminated block string", "query A { a(t: \"\"\"open) }", {{K::Query, "A"}}, {}, false},
        {"unbalanced braces", "query A { a { b }", {{K::Query, "A"}}, {}, false},
        {"empty text", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QString::fromUtf8 turns the leading UTF-8 byte order mark bytes into the character
        // U+FEFF, so the scanner meets the mark as a character, not as raw bytes.
        const ScannedDocument scan = scanDocument(QString::fromUtf8(c.text));
        // ScannedDefinition's defaulted operator== compares kind and name, so both must match, in
        // order.
        EXPECT_EQ(scan.definitions, c.definitions);
        EXPECT_EQ(scan.spreads, c.spreads);
        EXPECT_EQ(scan.wellFormed, c.wellFormed);
    }
}

} // namespace
} // namespace vl::api
