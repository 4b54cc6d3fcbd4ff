/*
 * Maps an address to a route. The path is split into percent-decoded segments, and kPatterns is
 * tried in order until one matches, with "$" segments filling named parameters. The query is
 * parsed separately as form data, and only the review and quiz editor routes read it, each keeping
 * only values it recognises. routeName and sessionRule are plain switches over the same Route
 * values. pathOf, which cuts off the query and fragment, is also used by the crash reporter.
 */
#include "app/frame/route_table.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <optional>

namespace vl::frame {
namespace {

struct Pattern {
    Route route;
    const char* path;
};

// matchPattern requires the same segment count, so "/lop/$subjectId" cannot capture
// "/lop/s1/kiem-tra" even though it comes later. Likewise, "/j/$token" with two segments never
// competes with "/j" with one.
constexpr std::array kPatterns{
    Pattern{Route::MyDay, "/"},
    Pattern{Route::SignIn, "/dang-nhap"},
    Pattern{Route::FirstPassword, "/doi-mat-khau"},
    Pattern{Route::DeviceLimit, "/thiet-bi"},
    Pattern{Route::SubjectLink, "/l/$slug"},
    Pattern{Route::JoinToken, "/j/$token"},
    Pattern{Route::Join, "/j"},
    Pattern{Route::RoomCheck, "/lop/$subjectId/kiem-tra"},
    Pattern{Route::EndedBoard, "/lop/$subjectId/bang/$boardId"},
    Pattern{Route::ClassWorks, "/lop/$subjectId/bai-ca-lop/$sessionId"},
    Pattern{Route::Review, "/class/$subjectId/session/$sessionId/review"},
    Pattern{Route::BoardPrep, "/class/$subjectId/prep/$date"},
    Pattern{Route::LessonPrep, "/class/$subjectId/lesson-prep/$date"},
    Pattern{Route::Groups, "/class/$subjectId/groups"},
    Pattern{Route::Room, "/lop/$subjectId"},
    Pattern{Route::MyQuizzes, "/quizzes"},
    Pattern{Route::QuizEditor, "/quizzes/$quizId"},
    Pattern{Route::Gallery, "/dev/ui"},
    Pattern{Route::BootPreview, "/dev/boot"},
    Pattern{Route::CrashPreview, "/dev/crash"},
    Pattern{Route::WindowPreview, "/dev/window"},
};

// The longest review search text kept, counted in UTF-16 code units.
constexpr qsizetype kReviewSearchMax = 80;

// The root path gives no segments. Otherwise the leading "/" is dropped and the rest is split, so
// "/lop/s1" gives ["lop", "s1"] and "/lop//x" keeps an empty middle segment for the caller to
// reject.
QStringList segmentsOf(QStringView path) {
    QStringList out;
    if (path == u"/") return out;
    for (QStringView part : path.mid(1).split(u'/')) out.append(part.toString());
    return out;
}

// Requires ASCII digits in the 4-2-2 positions with dashes between them, then lets QDate reject
// impossible days, such as the 29th of February in a non-leap year. The unicode() > 127 test is
// needed because isDigit also accepts digits of other scripts.
bool isDate(const QString& text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!text[i].isDigit() || text[i].unicode() > 127) return false;
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Matches decoded segments against one pattern; fills the parameters.
bool matchPattern(const Pattern& pattern, const QStringList& segments, QVariantMap& params) {
    // Pattern paths are re-split on every call. A "$" segment accepts any non-empty decoded
    // segment, and "$date" must also pass isDate.
    const QStringList want = segmentsOf(QString::fromLatin1(pattern.path));
    if (want.size() != segments.size()) return false;
    QVariantMap found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString& w = want[i];
        const QString& s = segments[i];
        if (w.startsWith(u'$')) {
            if (s.isEmpty()) return false;
            const QString name = w.mid(1);
            if (name == QLatin1String("date") && !isDate(s)) return false;
            found.insert(name, s);
        } else if (w != s) {
            return false;
        }
    }
    // params is assigned only on a full match, so a pattern that fails partway leaves the caller's
    // map untouched.
    params = found;
    return true;
}

// A query value given exactly once; a missing or repeated key is not a text.
std::optional<QString> single(const QUrlQuery& query, const QString& key) {
    // A repeated key such as "tab=board&tab=quiz" gives two values, and so no value, instead of
    // picking one.
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
    if (values.size() != 1) return std::nullopt;
    return values.first();
}

// Exact, case-sensitive comparison, so "Board" does not match "board".
std::optional<QString> oneOf(const QUrlQuery& query, const QString& key, std::initializer_list<const char*> allowed) {
    const std::optional<QString> value = single(query, key);
    if (!value) return std::nullopt;
    for (const char* a : allowed)
        if (*value == QLatin1String(a)) return value;
    return std::nullopt;
}

// The review keeps its tab, arrival filter and search text in the address.
QVariantMap reviewSearch(const QUrlQuery& query) {
    QVariantMap out;
    if (auto tab = oneOf(query, QStringLiteral("tab"),
                         {"students", "teachers", "board", "materials", "works", "groups", "quiz"}))
        out.insert(QStringLiteral("tab"), *tab);
    if (auto arrival = oneOf(query, QStringLiteral("arrival"), {"on", "late", "leftEarly", "absent"}))
        out.insert(QStringLiteral("arrival"), *arrival);
    // "q" is trimmed and cut to kReviewSearchMax. If the cut leaves a high surrogate at the end,
    // that half is dropped too, so the text stays valid UTF-16. A text that is empty after
    // trimming is not stored.
    if (auto q = single(query, QStringLiteral("q"))) {
        QString text = q->trimmed();
        if (text.size() > kReviewSearchMax) {
            text.truncate(kReviewSearchMax);
            if (text.back().isHighSurrogate()) text.chop(1);
        }
        if (!text.isEmpty()) out.insert(QStringLiteral("q"), text);
    }
    return out;
}

// The quiz editor keeps `subject` (the subject a new quiz belongs to) when it is a text.
QVariantMap quizEditorSearch(const QUrlQuery& query) {
    QVariantMap out;
    // An empty subject counts as absent.
    if (auto subject = single(query, QStringLiteral("subject")); subject && !subject->isEmpty())
        out.insert(QStringLiteral("subject"), *subject);
    return out;
}

} // namespace

QString routeName(Route route) {
    switch (route) {
    case Route::MyDay: return QStringLiteral("myDay");
    case Route::SignIn: return QStringLiteral("signIn");
    case Route::FirstPassword: return QStringLiteral("firstPassword");
    case Route::DeviceLimit: return QStringLiteral("deviceLimit");
    case Route::SubjectLink: return QStringLiteral("subjectLink");
    case Route::JoinToken: return QStringLiteral("joinToken");
    case Route::Join: return QStringLiteral("join");
    case Route::RoomCheck: return QStringLiteral("roomCheck");
    case Route::EndedBoard: return QStringLiteral("endedBoard");
    case Route::ClassWorks: return QStringLiteral("classWorks");
    case Route::Review: return QStringLiteral("review");
    case Route::BoardPrep: return QStringLiteral("boardPrep");
    case Route::LessonPrep: return QStringLiteral("lessonPrep");
    case Route::Groups: return QStringLiteral("groups");
    case Route::Room: return QStringLiteral("room");
    case Route::MyQuizzes: return QStringLiteral("myQuizzes");
    case Route::QuizEditor: return QStringLiteral("quizEditor");
    case Route::Gallery: return QStringLiteral("gallery");
    case Route::BootPreview: return QStringLiteral("boot");
    case Route::CrashPreview: return QStringLiteral("crashPreview");
    case Route::WindowPreview: return QStringLiteral("windowPreview");
    case Route::NotFound: return QStringLiteral("notFound");
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return QStringLiteral("notFound");
}

SessionRule sessionRule(Route route) {
    switch (route) {
    case Route::MyDay: return SessionRule::Home;
    case Route::SignIn: return SessionRule::SignIn;
    case Route::JoinToken: return SessionRule::JoinTokenIntake;
    case Route::SubjectLink:
    case Route::RoomCheck:
    case Route::EndedBoard:
    case Route::ClassWorks:
    case Route::Review:
    case Route::BoardPrep:
    case Route::LessonPrep:
    case Route::Groups:
    case Route::Room:
        return SessionRule::SignedIn;
    case Route::MyQuizzes:
    case Route::QuizEditor:
        return SessionRule::SignedInQuizGate;
    case Route::FirstPassword: return SessionRule::SignInTicket;
    case Route::DeviceLimit: return SessionRule::DeviceTicket;
    case Route::Join:
    case Route::Gallery:
    case Route::BootPreview:
    case Route::CrashPreview:
    case Route::WindowPreview:
    case Route::NotFound:
        return SessionRule::None;
    }
    return SessionRule::None;
}

// Stops at whichever of "?" and "#" comes first, so "/a#x?y" gives "/a".
QString pathOf(const QString& address) {
    qsizetype end = address.size();
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == u'?' || address[i] == u'#') {
            end = i;
            break;
        }
    }
    return address.left(end);
}

RouteMatch matchRoute(const QString& address, bool developerRoutes) {
    QString path = pathOf(address);
    // An address that does not start with "/", including the empty one, gives the default NotFound
    // match.
    if (!path.startsWith(u'/')) return {};
    // Only one trailing slash is removed. "/lop/s1//" becomes "/lop/s1/", which splits with an
    // empty last segment that is rejected below.
    if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);

    QStringList segments;
    for (const QString& raw : segmentsOf(path)) {
        if (raw.isEmpty()) return {};  // "//" inside the path
        // Decoding happens after splitting, so "%2F" becomes a "/" inside one parameter rather
        // than a new segment. It also means "%2D" inside a literal segment still matches its
        // pattern.
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    }

    // The query, read as a form: "+" is a space.
    QString queryText = address.mid(pathOf(address).size());
    if (const qsizetype hash = queryText.indexOf(u'#'); hash >= 0) queryText.truncate(hash);
    if (queryText.startsWith(u'?')) queryText.remove(0, 1);
    queryText.replace(u'+', QStringLiteral("%20"));
    const QUrlQuery query(queryText);

    for (const Pattern& pattern : kPatterns) {
        // When developerRoutes is false, these patterns are skipped and their addresses fall
        // through to NotFound.
        const bool developerOnly = pattern.route == Route::Gallery || pattern.route == Route::BootPreview
                                || pattern.route == Route::CrashPreview;
        if (developerOnly && !developerRoutes) continue;
        RouteMatch match;
        if (!matchPattern(pattern, segments, match.params)) continue;
        match.route = pattern.route;
        // Only these two routes fill search; every other route keeps it empty whatever the query.
        if (pattern.route == Route::Review) match.search = reviewSearch(query);
        if (pattern.route == Route::QuizEditor) match.search = quizEditorSearch(query);
        return match;
    }
    return {};
}

} // namespace vl::frame
