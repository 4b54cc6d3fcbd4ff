/*
 * Tests the recent-schools helpers against their stored form. It checks which JSON entries parsing
 * keeps, that writing gives null logos and reads back equal, and how adding a school reorders,
 * replaces and trims the list. The PrintTo overload lets failed comparisons show entries as {code,
 * name, logo}.
 */
#include "app/bridge/recent_schools.h"

#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::bridge {

// Found by GoogleTest next to RecentSchool.
void PrintTo(const RecentSchool& s, std::ostream* os) {
    *os << "{" << s.code.toStdString() << ", " << s.name.toStdString() << ", "
        << (s.logoUrl.isNull() ? "null" : s.logoUrl.toStdString()) << "}";
}

namespace {

// The cases go through each rejection in parseRecentSchools. These are unparsable or non-array
// text, entries with non-string or empty code or name, and non-object items. The fourth valid
// entry falls beyond the cap.
TEST(RecentSchools, ParseKeepsOnlyWellFormedEntries) {
    using List = QList<RecentSchool>;
    struct Case {
        const char* name;
        QString json;
        List expected;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"not JSON", "{oops", {}},
        {"an object, not an array", R"({"code":"a","name":"A"})", {}},
        {"full entry", R"([{"code":"thpt-a","name":"THPT A","logoUrl":"/edu/school-logo/thpt-a?v=2"}])",
         {{"thpt-a", "THPT A", "/edu/school-logo/thpt-a?v=2"}}},
        {"null or missing logo", R"([{"code":"a","name":"A","logoUrl":null},{"code":"b","name":"B"}])",
         {{"a", "A", {}}, {"b", "B", {}}}},
        {"non-text logo becomes null", R"([{"code":"a","name":"A","logoUrl":5}])", {{"a", "A", {}}}},
        {"entries without text code or name are skipped",
         R"([{"code":1,"name":"X"},{"code":"a"},{"name":"B"},"s",null,{"code":"","name":"E"},{"code":"c","name":"C"}])",
         {{"c", "C", {}}}},
        {"at most three",
         R"([{"code":"a","name":"A"},{"code":"b","name":"B"},{"code":"c","name":"C"},{"code":"d","name":"D"}])",
         {{"a", "A", {}}, {"b", "B", {}}, {"c", "C", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRecentSchools(c.json), c.expected);
    }
}

// The second entry has no logo, so its stored logoUrl must be JSON null. Parsing the text must
// give back the same list, null logo included.
TEST(RecentSchools, JsonWritesNullLogoAndRoundTrips) {
    const QList<RecentSchool> list{{"a", "Trường A", "/edu/school-logo/a"}, {"b", "B", {}}};
    const QString json = recentSchoolsJson(list);
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).array().at(1).toObject().value("logoUrl"),
              QJsonValue(QJsonValue::Null));
    EXPECT_EQ(parseRecentSchools(json), list);
}

// Three cases start from a full list. Re-adding a middle code moves it first with its new values,
// and a new code pushes out the last entry. Re-adding the first code keeps a single copy with the
// new name.
TEST(RecentSchools, AddingMovesAnExistingCodeToTheFrontWithNewValues) {
    using List = QList<RecentSchool>;
    const List three{{"a", "A", {}}, {"b", "B", "/old"}, {"c", "C", {}}};
    struct Case {
        const char* name;
        List before;
        RecentSchool added;
        List after;
    };
    const Case cases[] = {
        {"into an empty list", {}, {"a", "A", {}}, {{"a", "A", {}}}},
        {"existing code moves first with new name and logo", three, {"b", "B mới", "/new"},
         {{"b", "B mới", "/new"}, {"a", "A", {}}, {"c", "C", {}}}},
        {"new code drops the oldest", three, {"d", "D", {}}, {{"d", "D", {}}, {"a", "A", {}}, {"b", "B", "/old"}}},
        {"same first code stays single", three, {"a", "A2", {}}, {{"a", "A2", {}}, {"b", "B", "/old"}, {"c", "C", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withRecentSchool(c.before, c.added), c.after);
    }
}

} // namespace
} // namespace vl::bridge
