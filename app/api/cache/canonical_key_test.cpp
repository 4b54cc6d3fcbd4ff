/*
 * Checks that stableJson and fieldStorageKey give one text per value, and that NormalizedCache
 * builds its field keys with them. The first two tests call the functions directly. The others
 * compile two queries, write through one and read through the other, so a hit proves both produced
 * the same storage key and a miss proves they did not. Each test makes its own cache, so no
 * earlier write or memo can answer a read.
 */
#include "app/api/cache/canonical_key.h"

#include "app/api/cache/normalized_cache.h"
#include "app/api/cache/test_json.h"

#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using testing::J;

// Each case pairs loosely written input with the exact text expected: keys sorted at every depth
// (inside arrays too), whitespace dropped, 1.0 written as 1, a large whole number written without
// an exponent, control characters escaped and non-ASCII letters kept as they are.
TEST(CanonicalKey, StableJsonSortsEveryDepthAndWritesNumbersOnce) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"b": 1, "a": 2})", R"({"a":2,"b":1})"},
        {R"({"z": {"y": [ {"d": true, "c": null} ], "x": "q"}, "a": []})",
         R"({"a":[],"z":{"x":"q","y":[{"c":null,"d":true}]}})"},
        {R"({"n": 1.0, "m": -0.5, "k": 20000000000})", R"({"k":20000000000,"m":-0.5,"n":1})"},
        {R"({"s": "a\"b\\c\nd\u0001", "t": "Trần"})", R"({"s":"a\"b\\c\nd\u0001","t":"Trần"})"},
    };
    // The input is streamed after a failure, so the failing case can be told apart from the
    // others.
    for (const Case& c : cases) EXPECT_EQ(stableJson(J(c.value)).toStdString(), c.expected) << c.value;
}

TEST(CanonicalKey, StorageKeyIsTheNameAloneWithoutArguments) {
    // An empty argument object gives the bare name, with no parentheses.
    EXPECT_EQ(fieldStorageKey("me", {}), "me");
    EXPECT_EQ(fieldStorageKey("classRoster", J(R"({"sessionId": "s-1"})")), R"(classRoster({"sessionId":"s-1"}))");
}

// The same arguments reach the same stored field however a caller wrote them: inline or through
// variables, with object fields in any order.
TEST(CanonicalKey, ArgumentsFromVariablesOrLiteralsInAnyOrderShareOneField) {
    NormalizedCache cache;
    const auto byVariables = cache.compile(R"(query A($f: Filter, $d: String) {
        items(filter: $f, day: $d) { __typename id }
    })");
    const auto byLiteral = cache.compile(R"(query B {
        items(day: "2026-09-21", filter: {kinds: ["X", "Y"], range: {to: 3, from: 1}}) { __typename id }
    })");
    ASSERT_TRUE(byVariables && byLiteral);
    // The variables give the filter's fields in another order than the literal does, so the two
    // keys match only because fields are sorted.
    cache.write(byVariables, J(R"({"d": "2026-09-21", "f": {"range": {"from": 1, "to": 3}, "kinds": ["X", "Y"]}})"),
                J(R"({"items": [{"__typename": "Item", "id": "i-1"}]})"));
    // Read with no variables: the literal query carries all its arguments itself.
    const auto read = cache.read(byLiteral, {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value("items").toArray().size(), 1);

    // Other values are another field.
    EXPECT_FALSE(cache.read(byVariables, J(R"({"d": "2026-09-22", "f": {"kinds": ["X", "Y"], "range": {"from": 1, "to": 3}}})")));
    // A variable left out is an argument left out, not a null one.
    const auto noDay = cache.compile(R"(query C($d: String) { items(day: $d) { __typename id } })");
    // Written without variables, so the day argument is absent and the field is stored under the
    // bare name; the argument-less query D then hits, while an explicit null gives another key and
    // misses.
    cache.write(noDay, {}, J(R"({"items": []})"));
    EXPECT_TRUE(cache.read(cache.compile("query D { items { __typename id } }"), {}));
    EXPECT_FALSE(cache.read(noDay, J(R"({"d": null})")));
}

TEST(CanonicalKey, DefaultValuesOfVariablesCount) {
    NormalizedCache cache;
    // When no value is passed, the default 5 is substituted, so the field key equals the one from
    // the literal size: 5.
    const auto withDefault = cache.compile(R"(query A($n: Int = 5) { page(size: $n) { __typename id } })");
    const auto explicitFive = cache.compile(R"(query B { page(size: 5) { __typename id } })");
    cache.write(withDefault, {}, J(R"({"page": {"__typename": "Page", "id": "p"}})"));
    EXPECT_TRUE(cache.read(explicitFive, {}));
}

} // namespace
} // namespace vl::api::cache
