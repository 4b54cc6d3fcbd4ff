/*
 * Exercises NormalizedCache end to end. Each test compiles small query documents, writes answers,
 * and reads through the same or another operation, so what a read returns shows how the cache
 * identified, merged or replaced the stored objects. The cases cover identity per type, whole-list
 * replacement, partial merges, objects without identity, leaf round trips, aliases, commands,
 * fragments and conditions, eviction, refused documents, the rule for known names, and one
 * operation from the built-in documents. Each test or case starts from a new cache.
 */
#include "app/api/cache/normalized_cache.h"

#include "app/api/cache/test_json.h"

#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using testing::J;
using testing::text;

// Builds an object from key and value pairs, so cases can put nulls, numbers and values held in
// variables into the data.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> fields) {
    QJsonObject o;
    for (const auto& [k, v] : fields) o.insert(k, v);
    return o;
}

// Two queries reach an object of one type under different root fields. When the cache identifies
// both objects as one, the second write shows through the first query.
TEST(NormalizedCache, IdentityTable) {
    // Each case writes one type under two root fields, each with its own id, code and date;
    // `shared` says whether the cache treats them as one object, in which case the first query
    // reads the second write's v.
    struct Case {
        const char* type;
        QJsonValue id1, code1, date1;
        QJsonValue id2, code2, date2;
        bool shared;
    };
    // Named so the table can use null for a key part that is absent.
    const QJsonValue null = QJsonValue::Null;
    const Case cases[] = {
        {"School", "x-1", "S01", null, "x-2", "S01", null, true},           // by code, not id
        {"School", "x-1", "S01", null, "x-1", "S02", null, false},
        {"MyDay", "x-1", null, "2026-09-21", "x-2", null, "2026-09-21", true},  // by date
        {"MyDay", "x-1", null, "2026-09-21", "x-1", null, "2026-09-22", false},
        {"Lesson", "l-1", null, null, "l-1", null, null, false},             // never normalised
        {"Device", "d-1", null, null, "d-1", "c", null, true},
        {"RoomPerson", "p-1", null, null, "p-1", null, null, true},
        {"Board", "b-1", null, null, "b-1", null, null, true},
        {"BreakoutGroup", "g-1", null, null, "g-1", null, null, true},
        {"GroupActivity", "a-1", null, null, "a-1", null, null, true},
        {"ClassSession", "s-1", "A", null, "s-1", "B", null, true},          // any other type: by id
        {"ClassSession", "s-1", null, null, "s-2", null, null, false},
        {"ClassSession", 42, null, null, 42, null, null, true},              // a numeric id
        {"ClassSession", "", null, null, "", null, null, false},             // no usable id
        {"ClassSession", null, null, null, null, null, null, false},
    };
    for (const Case& c : cases) {
        // The trace names the type and the ids and codes of both writes.
        SCOPED_TRACE(std::string(c.type) + " " + text(object({{"id1", c.id1}, {"code1", c.code1}, {"id2", c.id2}})));
        NormalizedCache cache;
        const auto first = cache.compile("query A { first { __typename id code date v } }");
        const auto second = cache.compile("query B { second { __typename id code date v } }");
        // v marks which write a value came from: 1 for the first root, 2 for the second.
        const auto data = [&](const char* root, QJsonValue id, QJsonValue code, QJsonValue date, int v) {
            return object({{root, object({{"__typename", c.type}, {"id", id}, {"code", code}, {"date", date}, {"v", v}})}});
        };
        cache.write(first, {}, data("first", c.id1, c.code1, c.date1, 1));
        cache.write(second, {}, data("second", c.id2, c.code2, c.date2, 2));
        const auto read = cache.read(first, {});
        ASSERT_TRUE(read);
        // A shared object shows the second write through the first root; separate objects keep 1.
        EXPECT_EQ(read->value("first")["v"].toInt(), c.shared ? 2 : 1);
    }
}

// The documents select __typename wherever the cache is to identify an object.
TEST(NormalizedCache, ObjectsWithoutASelectedTypeNameStayInTheirParent) {
    // Runs without and then with __typename in the data; the queries never select it, so in both
    // runs the objects stay inside their parents.
    for (const char* extra : {"", R"(, "__typename": "RoomPerson")"}) {
        SCOPED_TRACE(extra);
        NormalizedCache cache;
        const auto a = cache.compile("query A { first { id v } }");
        const auto b = cache.compile("query B { second { id v } }");
        // %1 places the extra text straight after the v value, inside the same object.
        cache.write(a, {}, J(QStringLiteral(R"({"first": {"id": "x", "v": 1%1}})").arg(extra).toUtf8().constData()));
        cache.write(b, {}, J(QStringLiteral(R"({"second": {"id": "x", "v": 2%1}})").arg(extra).toUtf8().constData()));
        // Reading 1 through the first root shows that the second write did not reach it.
        EXPECT_EQ(cache.read(a, {})->value("first")["v"].toInt(), 1);
    }
}

// Lists the server owns come back exactly as last sent: reordered, shortened, emptied.
TEST(NormalizedCache, ListsAreReplacedWhole) {
    struct Case {
        const char* type;
        const char* field;
    };
    // Each pair names a type and one of its list fields.
    const Case cases[] = {{"Board", "pages"}, {"BreakoutGroup", "members"}, {"GroupActivity", "unassigned"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NormalizedCache cache;
        const auto op = cache.compile(QStringLiteral("query A { thing { __typename id %1 { __typename id } } }").arg(c.field));
        // Writes object t-1 with its list holding Item objects in the given order.
        const auto write = [&](QStringList ids) {
            QJsonArray list;
            for (const QString& id : ids) list.append(object({{"__typename", "Item"}, {"id", id}}));
            cache.write(op, {}, object({{"thing", object({{"__typename", c.type}, {"id", "t-1"}, {c.field, list}})}}));
        };
        const auto ids = [&] {
            QStringList out;
            for (const QJsonValue& v : cache.read(op, {})->value("thing")[c.field].toArray()) out << v["id"].toString();
            return out;
        };
        write({"1", "2", "3"});
        // The shorter, reordered list replaces the old one; id 2 does not linger and the old order
        // does not survive.
        write({"3", "1"});
        EXPECT_EQ(ids(), QStringList({"3", "1"}));
        // An empty list replaces the old one too, rather than counting as no change.
        write({});
        EXPECT_EQ(ids(), QStringList());
    }
}

TEST(NormalizedCache, PartialSelectionsOfOneObjectMerge) {
    NormalizedCache cache;
    const auto names = cache.compile("query A { me { __typename id fullName } }");
    const auto lock = cache.compile(R"(query B($id: ID!) { person(id: $id) { __typename id locked } })");
    const auto both = cache.compile("query C { me { __typename id fullName locked } }");

    cache.write(names, {}, J(R"({"me": {"__typename": "RoomPerson", "id": "p-1", "fullName": "Trần An"}})"));
    EXPECT_FALSE(cache.read(both, {})) << "locked is not stored yet: a missing field is a miss";

    // Written through another root field with a variable id, yet it merges into the same object
    // because the type and id match.
    cache.write(lock, J(R"({"id": "p-1"})"), J(R"({"person": {"__typename": "RoomPerson", "id": "p-1", "locked": true}})"));
    const auto read = cache.read(both, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(text(*read), R"({"me":{"__typename":"RoomPerson","fullName":"Trần An","id":"p-1","locked":true}})");
}

TEST(NormalizedCache, ObjectsWithoutIdentityMergeUnderTheirParentPath) {
    NormalizedCache cache;
    // counts has no __typename or id, so it is stored under its parent, and the parent's key
    // includes the sessionId argument.
    const auto counts = cache.compile(R"(query A($s: ID!) { classRoster(sessionId: $s) { counts { inRoom total } } })");
    const auto waiting = cache.compile(R"(query B($s: ID!) { classRoster(sessionId: $s) { counts { waiting } } })");
    const auto all = cache.compile(R"(query C($s: ID!) { classRoster(sessionId: $s) { counts { inRoom waiting total } } })");
    const QJsonObject s1 = J(R"({"s": "s-1"})");
    cache.write(counts, s1, J(R"({"classRoster": {"counts": {"inRoom": 3, "total": 30}}})"));
    // The second write adds waiting beside the stored inRoom and total instead of replacing
    // counts.
    cache.write(waiting, s1, J(R"({"classRoster": {"counts": {"waiting": 2}}})"));
    EXPECT_EQ(text(*cache.read(all, s1)), R"({"classRoster":{"counts":{"inRoom":3,"total":30,"waiting":2}}})");
    // Another session id is another stored field, which holds nothing.
    EXPECT_FALSE(cache.read(all, J(R"({"s": "s-2"})")));
}

TEST(NormalizedCache, NullsAndLeafJsonAreStoredAsGiven) {
    NormalizedCache cache;
    // watermark and tags are selected as leaves, so their JSON object and array are stored whole;
    // activeTurn is null, so nothing is stored under it.
    const auto op = cache.compile("query A { classSession { __typename id activeTurn { id } watermark tags } }");
    const QJsonObject data = J(R"({"classSession": {"__typename": "ClassSession", "id": "s", "activeTurn": null,
        "watermark": {"mode": "NAME", "text": null}, "tags": ["a", "b"]}})");
    cache.write(op, {}, data);
    // The read equals the write exactly, nulls included.
    EXPECT_EQ(*cache.read(op, {}), data);
}

// Every kind of leaf comes back as it was written, also through a read that starts from the
// stored records (a second compile of the document has no memo to answer from).
TEST(NormalizedCache, LeavesRoundTrip) {
    NormalizedCache cache;
    // Each field holds a list or object of one kind of leaf; the second compile of the same text
    // has no memo entry.
    const char* document = "query A { thing { __typename id texts numbers flags blob nothing } }";
    const auto op = cache.compile(document);
    const auto fresh = cache.compile(document);
    const QJsonObject data = J(R"({"thing": {"__typename": "Thing", "id": "t",
        "texts": ["", "a\"b\\c", "line\nnext\ttab\r", "\u0001\u001f", "Trần Văn Đức", "😀 ok", "\u2028"],
        "numbers": [0, -1, 42, 1.5, -0.25, 1e300, 123456789012, 0.1],
        "flags": [true, false],
        "blob": {"z": [1, {"y": null}], "a": "x"},
        "nothing": null}})");
    cache.write(op, {}, data);
    // Read through the fresh compile, so the result is rebuilt from the stored records.
    EXPECT_EQ(cache.read(fresh, {}), data);

    // The same leaves as fields of their own.
    const char* fields = "query B { p { __typename id t0 t1 t2 t3 t4 t5 t6 n0 n1 n2 n3 n4 n5 n6 n7 f0 f1 } }";
    // The same kinds of leaves as separate scalar fields, with a second compile for the same
    // reason.
    const auto single = cache.compile(fields);
    const auto singleFresh = cache.compile(fields);
    const QJsonObject person = J(R"({"p": {"__typename": "X", "id": "1",
        "t0": "", "t1": "a\"b\\c/", "t2": "line\nnext\ttab\r\b\f", "t3": "\u0001\u001f\u007f",
        "t4": "Trần Văn Đức", "t5": "😀 ok", "t6": "\u2028\u00e9",
        "n0": 0, "n1": -1, "n2": 42, "n3": 1.5, "n4": -0.25, "n5": 1e300, "n6": 123456789012, "n7": 0.1,
        "f0": true, "f1": false}})");
    cache.write(single, {}, person);
    EXPECT_EQ(cache.read(singleFresh, {}), person);
}

TEST(NormalizedCache, AliasesReadTheirOwnArguments) {
    NormalizedCache cache;
    // The aliases write two fields with different date arguments, and each is stored under its own
    // argument key.
    const auto week = cache.compile(R"(query W {
        d1: myDay(date: "2026-09-21") { __typename date enrolled }
        d2: myDay(date: "2026-09-22") { __typename date enrolled }
    })");
    const auto day = cache.compile(R"(query D($date: String) { myDay(date: $date) { __typename date enrolled } })");
    cache.write(week, {}, J(R"({"d1": {"__typename": "MyDay", "date": "2026-09-21", "enrolled": true},
                                "d2": {"__typename": "MyDay", "date": "2026-09-22", "enrolled": false}})"));
    // The single-day query finds each day through its variable, whichever alias wrote it.
    EXPECT_EQ(cache.read(day, J(R"({"date": "2026-09-22"})"))->value("myDay")["enrolled"], false);
    EXPECT_EQ(cache.read(day, J(R"({"date": "2026-09-21"})"))->value("myDay")["enrolled"], true);
}

TEST(NormalizedCache, CommandAnswersUpdateObjectsButKeepNoRootField) {
    NormalizedCache cache;
    const auto query = cache.compile(R"(query Q { classSession(id: "s") { __typename id roomLocked } })");
    const auto command = cache.compile(R"(mutation M { setRoomLock(sessionId: "s", locked: true) { __typename id roomLocked } })");
    cache.write(query, {}, J(R"({"classSession": {"__typename": "ClassSession", "id": "s", "roomLocked": false}})"));
    // The command's answer reaches the session object by type and id and changes roomLocked.
    cache.write(command, {}, J(R"({"setRoomLock": {"__typename": "ClassSession", "id": "s", "roomLocked": true}})"));
    EXPECT_EQ(cache.read(query, {})->value("classSession")["roomLocked"], true);
    EXPECT_FALSE(cache.read(command, {})) << "commands are never answered from the cache";
}

TEST(NormalizedCache, FragmentsAndConditionsFollowTheDocument) {
    NormalizedCache cache;
    // The fragment supplies __typename, id and fullName; locked is selected only when withLock is
    // true.
    const auto op = cache.compile(R"(
        query A($withLock: Boolean!) {
          me { ...Name  id locked @include(if: $withLock) }
        }
        fragment Name on RoomPerson { __typename id fullName }
    )");
    ASSERT_TRUE(op);
    cache.write(op, J(R"({"withLock": false})"), J(R"({"me": {"__typename": "RoomPerson", "id": "p", "fullName": "An"}})"));
    // With withLock false the plan does not select locked, so the stored object answers in full.
    EXPECT_EQ(text(*cache.read(op, J(R"({"withLock": false})"))), R"({"me":{"__typename":"RoomPerson","fullName":"An","id":"p"}})");
    // With withLock true the plan selects locked, which was never written: a miss.
    EXPECT_FALSE(cache.read(op, J(R"({"withLock": true})")));
}

TEST(NormalizedCache, EvictedObjectsReadAsAMiss) {
    NormalizedCache cache;
    const auto op = cache.compile("query A { me { __typename id fullName } }");
    cache.write(op, {}, J(R"({"me": {"__typename": "RoomPerson", "id": "p", "fullName": "An"}})"));
    // Evicting takes the type name and the id.
    EXPECT_TRUE(cache.evict("RoomPerson", "p"));
    EXPECT_FALSE(cache.read(op, {}));
    // A second evict finds nothing to drop and returns false.
    EXPECT_FALSE(cache.evict("RoomPerson", "p"));
}

TEST(NormalizedCache, UnknownOrBrokenDocumentsAreRefused) {
    NormalizedCache cache;
    EXPECT_EQ(cache.operation("NoSuchOperation"), nullptr);
    QString error;
    // The text does not parse: null, with an error message.
    EXPECT_EQ(cache.compile("query {", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // A document with two operations is refused, since compile accepts one operation only.
    EXPECT_EQ(cache.compile("query A { a } query B { b }", &error), nullptr);
    cache.write("NoSuchOperation", {}, J(R"({"a": 1})"));  // ignored, no crash
}

// Names known from the lobby or the roster are never blanked by panels that build people with
// empty names, nor by overwriting re-reads.
TEST(NormalizedCache, KnownNameRule) {
    // One write and the full name expected to read back after it.
    struct Step {
        QJsonValue fullName;  // written
        bool overwrite;
        const char* expected;  // read back
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const QJsonValue null = QJsonValue::Null;
    const Case cases[] = {
        {"empty keeps known", {{"Trần An", false, "Trần An"}, {"", false, "Trần An"}}},
        {"null keeps known", {{"Trần An", false, "Trần An"}, {null, false, "Trần An"}}},
        {"blank keeps known", {{"Trần An", false, "Trần An"}, {"  ", false, "Trần An"}}},
        {"a new name wins", {{"Trần An", false, "Trần An"}, {"Lê Bình", false, "Lê Bình"}, {"", false, "Lê Bình"}}},
        {"never known stays empty", {{"", false, ""}}},
        {"overwrite with empty: remembered", {{"Trần An", false, "Trần An"}, {"", true, "Trần An"}}},
        {"overwrite with a name", {{"Trần An", false, "Trần An"}, {"Lê Bình", true, "Lê Bình"}, {"", true, "Lê Bình"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NormalizedCache cache;
        const auto op = cache.compile("query A { person { __typename id fullName givenName } }");
        for (const Step& s : c.steps) {
            WriteOptions options;
            options.overwrite = s.overwrite;
            // givenName is the last word of a non-blank full name, for example "Tran An" gives
            // "An"; otherwise it is the written value as it is.
            const QJsonValue given = s.fullName.isString() && !s.fullName.toString().trimmed().isEmpty()
                                         ? QJsonValue(s.fullName.toString().section(' ', -1))
                                         : s.fullName;
            cache.write(op, {}, object({{"person", object({{"__typename", "RoomPerson"}, {"id", "p-1"},
                                                           {"fullName", s.fullName}, {"givenName", given}})}}),
                        options);
            const QJsonObject person = cache.read(op, {})->value("person").toObject();
            EXPECT_EQ(person["fullName"].toString().toStdString(), s.expected);
            // The expected givenName follows the same rule applied to the expected full name, so a
            // remembered full name also brings back the matching givenName.
            EXPECT_EQ(person["givenName"].toString(), QString::fromUtf8(s.expected).section(' ', -1));
        }
    }
}

TEST(NormalizedCache, KnownNamesSurviveEvictionButNotClear) {
    NormalizedCache cache;
    const auto op = cache.compile("query A { person { __typename id fullName } }");
    const auto write = [&](const char* name) {
        cache.write(op, {}, object({{"person", object({{"__typename", "RoomPerson"}, {"id", "p-1"}, {"fullName", name}})}}));
    };
    write("Trần An");
    // Eviction drops the stored object but not the remembered name.
    cache.evict("RoomPerson", "p-1");
    // The blank name written after the eviction reads back as the remembered one.
    write("");
    EXPECT_EQ(cache.read(op, {})->value("person")["fullName"], "Trần An");
    // clear empties the name memory as well, so the next blank name is kept as written.
    cache.clear();
    write("");
    EXPECT_EQ(cache.read(op, {})->value("person")["fullName"], "");
}

TEST(NormalizedCache, NamesOfOtherTypesFollowTheAnswer) {
    NormalizedCache cache;
    // Subject objects are not covered by the known-name rule, so an empty name replaces the stored
    // one.
    const auto op = cache.compile("query A { subject { __typename id fullName } }");
    cache.write(op, {}, J(R"({"subject": {"__typename": "Subject", "id": "x", "fullName": "Toán"}})"));
    cache.write(op, {}, J(R"({"subject": {"__typename": "Subject", "id": "x", "fullName": ""}})"));
    EXPECT_EQ(cache.read(op, {})->value("subject")["fullName"], "");
}

// Builds a classRoster answer with `students` items, each holding an identified RoomPerson
// account, plus counts with no identity.
QJsonObject rosterAnswer(int students, const QString& state) {
    QJsonArray items;
    for (int i = 0; i < students; ++i) {
        items.append(object({
            {"account", object({{"id", QStringLiteral("p-%1").arg(i)}, {"__typename", "RoomPerson"},
                                {"fullName", QStringLiteral("Học Sinh %1").arg(i)}, {"givenName", "Sinh"},
                                {"locked", false}, {"gender", i % 2 ? "FEMALE" : "MALE"}})},
            {"state", state}, {"joinedAt", "2026-09-21T08:00:00Z"}, {"leftAt", QJsonValue::Null},
            {"deviceLabel", "iPad"}, {"connecting", false}, {"lobbyEntryId", QJsonValue::Null},
            {"micOverride", QJsonValue::Null}, {"micOverrideSource", QJsonValue::Null}, {"removed", false},
        }));
    }
    return object({{"classRoster", object({{"items", items},
                                           {"counts", object({{"inRoom", students}, {"notJoined", 0}, {"left", 0},
                                                              {"waiting", 0}, {"total", students}})}})}});
}

TEST(NormalizedCache, TheClientsOperationsRoundTrip) {
    NormalizedCache cache;
    const QJsonObject vars = J(R"({"sessionId": "s-1"})");
    const QJsonObject answer = rosterAnswer(3, "IN_ROOM");
    // Written and read by name through the built-in documents, with no compile.
    cache.write("ClassroomRoster", vars, answer);
    // Equality means every field of the answer is selected and comes back exactly as written.
    EXPECT_EQ(cache.read("ClassroomRoster", vars), answer);

    // p-2 is the account of the third roster item, written here through an unrelated query.
    const auto names = cache.compile("query N { person(id: \"p-2\") { __typename id fullName } }");
    cache.write(names, {}, J(R"({"person": {"__typename": "RoomPerson", "id": "p-2", "fullName": "Nguyễn Chi"}})"));
    const auto after = cache.read("ClassroomRoster", vars);
    ASSERT_TRUE(after);
    // The roster read shows the new name because the roster item refers to the same stored person.
    EXPECT_EQ(after->value("classRoster")["items"][2]["account"]["fullName"], "Nguyễn Chi");
}

} // namespace
} // namespace vl::api::cache
