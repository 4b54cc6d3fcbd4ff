/*
 * Exercises matchRoute across every pattern: parameter decoding, the trailing-slash and
 * empty-segment rules, date checks, developer-only routes, and the two routes that read search
 * parameters, plus the sessionRule table. map builds expected QVariantMaps of QString values, the
 * type matchRoute stores for both parameters and search values. Comparing whole maps catches any
 * extra or missing key.
 */
#include "app/frame/route_table.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

namespace {

QVariantMap map(std::initializer_list<std::pair<const char*, const char*>> items) {
    QVariantMap out;
    // Values go in as QString rather than QByteArray or const char*, so the QVariant comparison
    // with matchRoute's output holds.
    for (const auto& [k, v] : items) out.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return out;
}

} // namespace

TEST(RouteTable, MatchesPathsAndParameters) {
    struct Case { const char* address; Route route; QVariantMap params; };
    // The not-found rows cover each rejection: an impossible month, a non-leap 29th of February,
    // wrong field order or width, an empty middle or last segment, a missing parameter, an unknown
    // prefix, wrong letter case, a missing leading slash and the empty address.
    const Case cases[] = {
        {"/", Route::MyDay, {}},
        {"/dang-nhap", Route::SignIn, {}},
        {"/doi-mat-khau", Route::FirstPassword, {}},
        {"/thiet-bi", Route::DeviceLimit, {}},
        {"/l/3a", Route::SubjectLink, map({{"slug", "3a"}})},
        {"/j/tABCDEFGHIJKLMNOP", Route::JoinToken, map({{"token", "tABCDEFGHIJKLMNOP"}})},
        {"/j", Route::Join, {}},
        {"/lop/s1/kiem-tra", Route::RoomCheck, map({{"subjectId", "s1"}})},
        {"/lop/s1/bang/b9", Route::EndedBoard, map({{"subjectId", "s1"}, {"boardId", "b9"}})},
        {"/lop/s1/bai-ca-lop/c7", Route::ClassWorks, map({{"subjectId", "s1"}, {"sessionId", "c7"}})},
        {"/class/s1/session/c7/review", Route::Review, map({{"subjectId", "s1"}, {"sessionId", "c7"}})},
        {"/class/s1/prep/2026-12-14", Route::BoardPrep, map({{"subjectId", "s1"}, {"date", "2026-12-14"}})},
        {"/class/s1/lesson-prep/2028-02-29", Route::LessonPrep, map({{"subjectId", "s1"}, {"date", "2028-02-29"}})},
        {"/class/s1/groups", Route::Groups, map({{"subjectId", "s1"}})},
        {"/lop/s1", Route::Room, map({{"subjectId", "s1"}})},
        {"/lop/s1/", Route::Room, map({{"subjectId", "s1"}})},  // one final slash is allowed
        {"/quizzes", Route::MyQuizzes, {}},
        {"/quizzes/new", Route::QuizEditor, map({{"quizId", "new"}})},
        // Segments are percent-decoded; a decoded slash stays inside the parameter.
        {"/lop/l%E1%BB%9Bp%2010", Route::Room, map({{"subjectId", "lớp 10"}})},
        {"/lop/a%2Fb", Route::Room, map({{"subjectId", "a/b"}})},
        {"/dang%2Dnhap", Route::SignIn, {}},
        // Not found.
        {"/class/s1/prep/2026-13-01", Route::NotFound, {}},
        {"/class/s1/prep/2027-02-29", Route::NotFound, {}},
        {"/class/s1/prep/14-12-2026", Route::NotFound, {}},
        {"/class/s1/prep/2026-1-14", Route::NotFound, {}},
        {"/lop//kiem-tra", Route::NotFound, {}},
        {"/lop/s1//", Route::NotFound, {}},
        {"/lop", Route::NotFound, {}},
        {"/console/", Route::NotFound, {}},
        {"/Dang-Nhap", Route::NotFound, {}},
        {"dang-nhap", Route::NotFound, {}},
        {"", Route::NotFound, {}},
    };
    // Both route and params are compared, so a NotFound row must also leave params empty.
    for (const auto& c : cases) {
        const RouteMatch m = matchRoute(QString::fromUtf8(c.address), true);
        EXPECT_EQ(m.route, c.route) << c.address;
        EXPECT_EQ(m.params, c.params) << c.address;
    }
}

TEST(RouteTable, QueryAndFragmentDoNotChangeTheRoute) {
    // Route and params come only from the path. search stays empty because Room does not read the
    // query.
    const RouteMatch m = matchRoute(QStringLiteral("/lop/s1?x=1#top"), true);
    EXPECT_EQ(m.route, Route::Room);
    EXPECT_EQ(m.params, map({{"subjectId", "s1"}}));
    EXPECT_TRUE(m.search.isEmpty());
}

// With developerRoutes false, each preview path falls through to NotFound rather than matching
// another pattern. routeName of BootPreview is "boot", not "bootPreview".
TEST(RouteTable, DeveloperGalleryOnlyInDeveloperBuilds) {
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/ui"), true).route, Route::Gallery);
    EXPECT_EQ(routeName(Route::Gallery), QStringLiteral("gallery"));
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/ui"), false).route, Route::NotFound);
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/boot"), true).route, Route::BootPreview);
    EXPECT_EQ(routeName(Route::BootPreview), QStringLiteral("boot"));
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/boot"), false).route, Route::NotFound);
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/crash"), true).route, Route::CrashPreview);
    EXPECT_EQ(matchRoute(QStringLiteral("/dev/crash"), false).route, Route::NotFound);
}

TEST(RouteTable, ReviewSearchDropsUnknownValues) {
    struct Case { const char* query; QVariantMap search; };
    // eighty is exactly kReviewSearchMax long. The last check feeds 82 characters and expects the
    // two extra ones cut off.
    const QString eighty(80, u'x');
    // Each key is kept or dropped on its own: an unrelated "other" key does not stop a valid
    // arrival, and a query with no recognised value gives an empty map.
    const Case cases[] = {
        {"", {}},
        {"?tab=board&arrival=late&q=An", map({{"tab", "board"}, {"arrival", "late"}, {"q", "An"}})},
        {"?tab=quiz&arrival=leftEarly", map({{"tab", "quiz"}, {"arrival", "leftEarly"}})},
        {"?tab=chat&arrival=early", {}},                        // unknown values
        {"?tab=Board", {}},                                     // values are exact
        {"?tab=board&tab=quiz", {}},                            // a repeated key is not one value
        {"?q=%20%20Tr%E1%BA%A7n%20", map({{"q", "Trần"}})},     // trimmed
        {"?q=Tr%E1%BA%A7n+An", map({{"q", "Trần An"}})},        // "+" is a space
        {"?q=a%2Bb", map({{"q", "a+b"}})},
        {"?q=%20%20", {}},
        {"?q=42", map({{"q", "42"}})},                          // a number is text
        {"?other=1&arrival=absent", map({{"arrival", "absent"}})},
    };
    for (const auto& c : cases) {
        const RouteMatch m = matchRoute(QStringLiteral("/class/s/session/c/review") + QString::fromUtf8(c.query), true);
        EXPECT_EQ(m.route, Route::Review);
        EXPECT_EQ(m.search, c.search) << c.query;
    }
    const RouteMatch longText = matchRoute(QStringLiteral("/class/s/session/c/review?q=") + eighty + QStringLiteral("yz"), true);
    EXPECT_EQ(longText.search.value(QStringLiteral("q")).toString(), eighty);
}

TEST(RouteTable, QuizEditorKeepsSubjectOnlyAsText) {
    struct Case { const char* address; QVariantMap search; };
    const Case cases[] = {
        {"/quizzes/new?subject=s1", map({{"subject", "s1"}})},
        {"/quizzes/q9?subject=s1&tab=x", map({{"subject", "s1"}})},
        {"/quizzes/new", {}},
        {"/quizzes/new?subject=", {}},
        {"/quizzes/new?subject=a&subject=b", {}},
        {"/quizzes?subject=s1", {}},  // the list has no search parameters
    };
    // "/quizzes" has no search map, so its subject is dropped even when well formed. For the
    // editor, an empty or repeated subject is dropped as well.
    for (const auto& c : cases) EXPECT_EQ(matchRoute(QString::fromUtf8(c.address), true).search, c.search) << c.address;
}

TEST(RouteTable, SessionRules) {
    struct Case { Route route; SessionRule rule; };
    const Case cases[] = {
        {Route::MyDay, SessionRule::Home},
        {Route::SignIn, SessionRule::SignIn},
        {Route::FirstPassword, SessionRule::SignInTicket},
        {Route::DeviceLimit, SessionRule::DeviceTicket},
        {Route::SubjectLink, SessionRule::SignedIn},
        {Route::JoinToken, SessionRule::JoinTokenIntake},
        {Route::Join, SessionRule::None},
        {Route::RoomCheck, SessionRule::SignedIn},
        {Route::EndedBoard, SessionRule::SignedIn},
        {Route::ClassWorks, SessionRule::SignedIn},
        {Route::Review, SessionRule::SignedIn},
        {Route::BoardPrep, SessionRule::SignedIn},
        {Route::LessonPrep, SessionRule::SignedIn},
        {Route::Groups, SessionRule::SignedIn},
        {Route::Room, SessionRule::SignedIn},
        {Route::MyQuizzes, SessionRule::SignedInQuizGate},
        {Route::QuizEditor, SessionRule::SignedInQuizGate},
        {Route::Gallery, SessionRule::None},
        {Route::BootPreview, SessionRule::None},
        {Route::CrashPreview, SessionRule::None},
        {Route::WindowPreview, SessionRule::None},
        {Route::NotFound, SessionRule::None},
    };
    // routeName labels the failing row in the failure message, since the cases carry no name of
    // their own.
    for (const auto& c : cases) EXPECT_EQ(sessionRule(c.route), c.rule) << routeName(c.route).toStdString();
}
