#pragma once
// The route table: fixed paths with typed parameters, each with the session rule that guards it.
// Pure functions over addresses ("/path?query").
#include <QString>
#include <QVariantMap>

namespace vl::frame {

enum class Route {
    MyDay,          // /
    SignIn,         // /dang-nhap
    FirstPassword,  // /doi-mat-khau
    DeviceLimit,    // /thiet-bi
    SubjectLink,    // /l/$slug
    JoinToken,      // /j/$token (intake only; never drawn)
    Join,           // /j
    RoomCheck,      // /lop/$subjectId/kiem-tra
    EndedBoard,     // /lop/$subjectId/bang/$boardId
    ClassWorks,     // /lop/$subjectId/bai-ca-lop/$sessionId
    Review,         // /class/$subjectId/session/$sessionId/review
    BoardPrep,      // /class/$subjectId/prep/$date
    LessonPrep,     // /class/$subjectId/lesson-prep/$date
    Groups,         // /class/$subjectId/groups
    Room,           // /lop/$subjectId
    MyQuizzes,      // /quizzes
    QuizEditor,     // /quizzes/$quizId
    Gallery,        // /dev/ui, developer builds only
    BootPreview,    // /dev/boot: the boot screen held on screen, developer builds only
    CrashPreview,   // /dev/crash: a screen that fails to build, developer builds only
    WindowPreview,  // /dev/window: opens a secondary window, developer builds only
    NotFound,       // anything else
};

enum class SessionRule {
    None,             // shown as is, without waiting for the session read
    Home,             // the home rule of /
    SignedIn,         // needs a viewer; remembers the address to reopen after sign-in
    SignedInQuizGate, // as SignedIn, then the quiz gate
    SignIn,           // the sign-in route: replaced by / with a viewer
    JoinTokenIntake,  // /j/$token: stores or clears the link, then replaced by /j
    SignInTicket,     // /doi-mat-khau: needs the sign-in step's ticket, else /dang-nhap
    DeviceTicket,     // /thiet-bi: needs the device-limit ticket, else /dang-nhap
};

// The screen name the window draws for a route ("myDay", "room", "notFound" …).
QString routeName(Route route);
SessionRule sessionRule(Route route);

struct RouteMatch {
    Route route = Route::NotFound;
    QVariantMap params;  // path parameters, percent-decoded: subjectId, boardId, sessionId, token, slug, date, quizId
    QVariantMap search;  // the route's search parameters; unknown values are dropped

    bool operator==(const RouteMatch&) const = default;
};

// Matches "/path?query#fragment". A single final slash is allowed; `date` must be a real
// YYYY-MM-DD date; `/dev/ui` matches only with `developerRoutes`.
RouteMatch matchRoute(const QString& address, bool developerRoutes);

// The path part of an address (before "?" or "#").
QString pathOf(const QString& address);

} // namespace vl::frame
