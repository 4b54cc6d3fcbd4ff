/*
 * Tests how NormalizedCache notifies watches, memoises reads and decides whether a written answer
 * changes anything. The fixture compiles a roster query and a person query, which both select
 * RoomPerson objects by __typename and id, plus an unrelated query. Snapshots delivered through
 * record() accumulate in seen, so each test counts notifications after a sequence of writes.
 * ReadBack separately checks that a read right after a write matches a read through a second
 * compilation of the same text.
 */
#include "app/api/cache/normalized_cache.h"

#include "app/api/cache/test_json.h"

#include <functional>
#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using testing::J;

class WatchTest : public ::testing::Test {
protected:
    NormalizedCache cache;
    Operation roster = cache.compile(R"(query R($s: ID!) {
        roster(sessionId: $s) { __typename id people { __typename id fullName } }
    })");
    Operation person = cache.compile(R"(query P($id: ID!) { person(id: $id) { __typename id fullName } })");
    // Shares no objects with the roster, so writing it must not notify a roster watch.
    Operation other = cache.compile(R"(query O { other { __typename id v } })");
    QJsonObject s1 = J(R"({"s": "s-1"})");
    std::vector<Snapshot> seen;

    NormalizedCache::WatchCallback record() {
        return [this](const Snapshot& s) { seen.push_back(s); };
    }
    // The name is put into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    void writeRoster(const char* secondName) {
        cache.write(roster, s1, J(QStringLiteral(R"({"roster": {"__typename": "Roster", "id": "r", "people": [
            {"__typename": "RoomPerson", "id": "p-1", "fullName": "An"},
            {"__typename": "RoomPerson", "id": "p-2", "fullName": "%1"}]}})").arg(secondName).toUtf8().constData()));
    }
    void writePerson(const char* id, const char* name) {
        cache.write(person, J(QStringLiteral(R"({"id": "%1"})").arg(id).toUtf8().constData()),
                    J(QStringLiteral(R"({"person": {"__typename": "RoomPerson", "id": "%1", "fullName": "%2"}})")
                          .arg(id, name).toUtf8().constData()));
    }
};

TEST_F(WatchTest, EmitsOncePerRealChange) {
    const auto id = cache.watch(roster, s1, record());
    // Nothing is stored yet, so the watch starts on an incomplete result and the callback has not
    // run.
    EXPECT_FALSE(cache.current(id).complete);

    writeRoster("Bình");  // the answer arrives
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].complete);

    writeRoster("Bình");  // the same answer again
    writePerson("p-1", "An");  // an equal value through another query
    writePerson("p-9", "Khác");  // a person the roster does not hold
    cache.write(other, {}, J(R"({"other": {"__typename": "X", "id": "x", "v": 1}})"));
    // The repeated answer, the equal name, the unrelated person and the unrelated query all leave
    // the roster's result as it was, so no second snapshot arrives.
    EXPECT_EQ(seen.size(), 1u);

    // The test expects p-2 to be one object shared by both queries, so a write through the person
    // query reaches the roster watch.
    writePerson("p-2", "Chi");  // a person on the roster, through another query
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].data.value("roster")["people"][1]["fullName"], "Chi");
    EXPECT_EQ(cache.current(id), seen[1]);
}

TEST_F(WatchTest, ABatchIsOneChange) {
    writeRoster("Bình");
    cache.watch(roster, s1, record());
    {
        NormalizedCache::Batch batch(cache);
        writePerson("p-1", "A2");
        writePerson("p-2", "B2");
        // Nothing is delivered inside the batch; the two changes arrive as one snapshot when the
        // batch goes out of scope.
        EXPECT_TRUE(seen.empty());
    }
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WatchTest, ClearAndEvictionTurnTheResultIntoAMiss) {
    writeRoster("Bình");
    cache.watch(roster, s1, record());
    // Evicting a person the roster holds leaves the roster incomplete, and that is delivered as a
    // change.
    cache.evict("RoomPerson", "p-2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].complete);

    writeRoster("Bình");
    ASSERT_EQ(seen.size(), 2u);
    cache.clear();
    // Clearing is a change too, to an incomplete result.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].complete);
    writeRoster("Bình");  // the watcher still listens after the ids started again
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(WatchTest, UnwatchedAndReentrantCallbacks) {
    NormalizedCache::WatchId first = 0;
    int firstCalls = 0;
    first = cache.watch(person, J(R"({"id": "p-1"})"), [&](const Snapshot&) {
        ++firstCalls;
        // The callback removes its own watch; the count of calls then stays at one after the next
        // write.
        cache.unwatch(first);
        writePerson("p-2", "from a callback");  // writes inside a notification are delivered too
    });
    const auto second = cache.watch(person, J(R"({"id": "p-2"})"), record());
    writePerson("p-1", "An");
    EXPECT_EQ(firstCalls, 1);
    ASSERT_EQ(seen.size(), 1u);
    // The second watch's only snapshot comes from the write made inside the first callback; the
    // outer write to p-1 does not touch p-2.
    EXPECT_EQ(seen[0].data.value("person")["fullName"], "from a callback");
    writePerson("p-1", "again");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(cache.watchCount(), 1);
    cache.unwatch(second);
    EXPECT_EQ(cache.watchCount(), 0);
}

TEST_F(WatchTest, ReadsAreMemoisedUntilWhatTheyReadChanges) {
    writeRoster("Bình");
    const auto first = cache.read(roster, s1);
    const auto again = cache.read(roster, s1);
    ASSERT_TRUE(first && again);
    // Two reads with nothing written between them give equal results.
    EXPECT_EQ(*first, *again);
    writePerson("p-2", "Chi");
    EXPECT_EQ(cache.read(roster, s1)->value("roster")["people"][1]["fullName"], "Chi");
    cache.evict("Roster", "r");
    // Evicting the roster object turns the read into a miss, an empty optional.
    EXPECT_FALSE(cache.read(roster, s1));
}

// An answer equal to what the cache already gives for the query changes nothing; but one that
// only looks equal to an outdated or layered view is written as any other.
TEST_F(WatchTest, AnAnswerLikeTheCachedOneIsWrittenOnlyWhenItChangesSomething) {
    // Selects note, which the roster and person queries do not, so whether wide can still read p-2
    // shows whether a later write kept p-2's other fields.
    const Operation wide = cache.compile(R"(query W($id: ID!) { person(id: $id) { __typename id fullName note } })");
    const QJsonObject p2 = J(R"({"id": "p-2"})");
    const auto name = [&] { return cache.read(roster, s1)->value("roster")["people"][1]["fullName"].toString(); };
    struct Case {
        const char* name;
        std::function<void()> steps;
        QString expectedName;
        bool wideReads;  // the field only the wide query selects is still there
    };
    const Case cases[] = {
        {"another query changed a person since", [&] {
             writeRoster("Bình");
             writePerson("p-2", "Chi");
             // This answer equals the first roster answer but not the current data, so it is
             // written, the name goes back, and note survives.
             writeRoster("Bình");
         }, "Bình", true},
        {"an overwriting write still starts each object afresh", [&] {
             writeRoster("Bình");
             WriteOptions overwrite;
             overwrite.overwrite = true;
             // The answer is identical to the cached result, yet the expected outcome is that note
             // is gone and wide no longer reads.
             cache.write(roster, s1, *cache.read(roster, s1), overwrite);
         }, "Bình", false},
        {"a base write under an optimistic layer", [&] {
             writeRoster("Bình");
             const quint64 layer = cache.writeOptimistic(
                 person, p2, J(R"({"person": {"__typename": "RoomPerson", "id": "p-2", "fullName": "Đoán"}})"));
             ASSERT_EQ(name(), "Đoán");  // what the roster reads now, through the layer
             // This write looks equal to what the roster reads through the layer, but the base
             // still holds the seeded name, so it is written and the guess remains after rollback.
             writeRoster("Đoán");        // the server agrees with the guess
             cache.rollback(layer);
         }, "Đoán", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty cache that holds only the wide write of p-2 with note.
        cache.clear();
        cache.write(wide, p2, J(R"({"person": {"__typename": "RoomPerson", "id": "p-2", "fullName": "Bình", "note": "x"}})"));
        c.steps();
        EXPECT_EQ(name(), c.expectedName);
        EXPECT_EQ(cache.read(wide, p2).has_value(), c.wideReads);
    }
}

// What was just written reads back exactly as a fresh read of the stored records gives it,
// whatever the merge rules did to the answer.
TEST(ReadBack, AfterAWriteEqualsAFreshRead) {
    struct Case {
        const char* name;
        const char* document;
        const char* before;  // written first (may be empty)
        const char* data;
    };
    const char* people = "query P { a { __typename id fullName } b { __typename id fullName } }";
    // In the two-positions cases, one record or one storage key receives two different values, and
    // in the last case the person lacks fullName; whatever the write keeps, both reads must agree.
    const Case cases[] = {
        {"exact", people, "", R"({"a": {"__typename": "RoomPerson", "id": "1", "fullName": "An"},
                                  "b": {"__typename": "RoomPerson", "id": "2", "fullName": "Bình"}})"},
        {"extra fields are not selected", people, "",
         R"({"a": {"__typename": "RoomPerson", "id": "1", "fullName": "An", "x": 1},
             "b": {"__typename": "RoomPerson", "id": "2", "fullName": "Bình"}})"},
        {"a known name fills an empty one", people,
         R"({"a": {"__typename": "RoomPerson", "id": "1", "fullName": "An"},
             "b": {"__typename": "RoomPerson", "id": "2", "fullName": "Bình"}})",
         R"({"a": {"__typename": "RoomPerson", "id": "1", "fullName": ""},
             "b": {"__typename": "RoomPerson", "id": "2", "fullName": "Bình"}})"},
        {"one person twice, differently", people, "",
         R"({"a": {"__typename": "RoomPerson", "id": "1", "fullName": "An"},
             "b": {"__typename": "RoomPerson", "id": "1", "fullName": "An B."}})"},
        {"one root field under two aliases", R"(query D { x: day(d: "1") { v } y: day(d: "1") { v } })", "",
         R"({"x": {"v": 1}, "y": {"v": 2}})"},
        {"an object inside itself",
         "query S { me { __typename id tags { k } friends { __typename id tags { k } friends { __typename id } } } }",
         R"({"me": {"__typename": "P", "id": "1", "tags": [{"k": 1}], "friends": [{"__typename": "P", "id": "1",
             "tags": [{"k": 2}], "friends": [{"__typename": "P", "id": "2"}]}]}})",
         R"({"me": {"__typename": "P", "id": "1", "tags": [{"k": 3}, {"k": 4}], "friends": [{"__typename": "P", "id": "1",
             "tags": [{"k": 5}], "friends": [{"__typename": "P", "id": "1"}]}]}})"},
        {"a missing field", people, R"({"a": null, "b": null})",
         R"({"a": {"__typename": "RoomPerson", "id": "1"}, "b": null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NormalizedCache cache;
        const auto op = cache.compile(c.document);
        const auto fresh = cache.compile(c.document);  // no memo of its own
        // An empty before string is skipped by testing its first character.
        if (*c.before) cache.write(op, {}, J(c.before));
        cache.write(op, {}, J(c.data));
        const auto read = cache.read(op, {});
        const auto expected = cache.read(fresh, {});
        // Both reads must be hits, or both misses, before their texts are compared.
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (read) {
            EXPECT_EQ(testing::text(*read), testing::text(*expected));
        }
    }
}

} // namespace
} // namespace vl::api::cache
