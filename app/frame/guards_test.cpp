/*
 * Table-driven checks of decide, which picks a route's guard plan from a GuardInput. The helper at
 * runs the real matchRoute with developer routes on, so each case goes through the actual route
 * match first. Whole GuardPlan values are compared with the defaulted equality, so any extra field
 * that decide sets, such as a stray rememberReturnTo or join action, fails the case. showing and
 * replacing build the two common expected plans from a default plan, and the cases that also write
 * to the store add their fields on top.
 */
#include "app/frame/guards.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

namespace {

// Aggregate initialization leaves signInTicket and deviceTicket false; the ticket test sets them
// after calling this.
GuardInput at(const char* address, SessionState session, std::optional<QString> returnTo = std::nullopt,
              QuizAccess quiz = QuizAccess::Unknown) {
    const QString a = QString::fromUtf8(address);
    return {matchRoute(a, true), a, std::move(session), std::move(returnTo), quiz};
}

GuardPlan showing(Show what) {
    GuardPlan p;
    p.show = what;
    return p;
}

GuardPlan replacing(const char* path) {
    GuardPlan p;
    p.replaceWith = QString::fromUtf8(path);
    return p;
}

} // namespace

TEST(Guards, HomeRule) {
    struct Case { const char* name; SessionState session; std::optional<QString> returnTo; GuardPlan plan; };
    // A viewer with a stored returnTo is sent there, and the stored value is cleared in the same
    // plan. While loading or failed, the cases expect returnTo to be left alone, with no
    // clearReturnTo.
    GuardPlan reopen = replacing("/lop/abc");
    reopen.clearReturnTo = true;
    // A signed-out session whose reason is SESSION_ENDED or SESSION_CANCELLED goes to "/j" and
    // stores that reason as the end. Other reasons, such as "LOCKED", go to the sign-in path
    // instead.
    GuardPlan ended = replacing("/j");
    ended.join = JoinAction::StoreEnd;
    ended.joinValue = QStringLiteral("SESSION_ENDED");
    GuardPlan cancelled = ended;
    cancelled.joinValue = QStringLiteral("SESSION_CANCELLED");

    const Case cases[] = {
        {"loading", SessionState::loading(), std::nullopt, showing(Show::Boot)},
        {"loading keeps returnTo", SessionState::loading(), QStringLiteral("/lop/abc"), showing(Show::Boot)},
        {"viewer", SessionState::signedIn(), std::nullopt, showing(Show::Screen)},
        {"viewer reopens returnTo", SessionState::signedIn(), QStringLiteral("/lop/abc"), reopen},
        {"link session ended", SessionState::signedOut(QStringLiteral("SESSION_ENDED")), std::nullopt, ended},
        {"link session cancelled", SessionState::signedOut(QStringLiteral("SESSION_CANCELLED")), std::nullopt, cancelled},
        {"failed", SessionState::failed(ReadFailure::Network), std::nullopt, showing(Show::BootError)},
        {"failed keeps returnTo", SessionState::failed(ReadFailure::Other), QStringLiteral("/lop/abc"), showing(Show::BootError)},
        {"no viewer", SessionState::signedOut(), std::nullopt, replacing("/dang-nhap")},
        {"no viewer, other reason", SessionState::signedOut(QStringLiteral("LOCKED")), std::nullopt, replacing("/dang-nhap")},
    };
    for (const auto& c : cases) EXPECT_EQ(decide(at("/", c.session, c.returnTo)), c.plan) << c.name;
}

TEST(Guards, SignedInRuleRemembersTheAddress) {
    struct Case { const char* address; SessionState session; GuardPlan plan; };
    // The remembered address is the full address including its query, so "?tab=quiz" is kept. A
    // failed read shows BootError instead of redirecting, and nothing is remembered while loading.
    GuardPlan toSignIn = replacing("/dang-nhap");
    toSignIn.rememberReturnTo = QStringLiteral("/lop/abc");
    GuardPlan reviewToSignIn = replacing("/dang-nhap");
    reviewToSignIn.rememberReturnTo = QStringLiteral("/class/s/session/c/review?tab=quiz");

    const Case cases[] = {
        {"/lop/abc", SessionState::loading(), showing(Show::Boot)},
        {"/lop/abc", SessionState::failed(ReadFailure::Network), showing(Show::BootError)},  // stays, no redirect
        {"/lop/abc", SessionState::signedOut(), toSignIn},
        {"/lop/abc", SessionState::signedIn(), showing(Show::Screen)},
        {"/class/s/session/c/review?tab=quiz", SessionState::signedOut(QStringLiteral("EXPIRED")), reviewToSignIn},
    };
    for (const auto& c : cases) EXPECT_EQ(decide(at(c.address, c.session)), c.plan) << c.address;
}

TEST(Guards, QuizGate) {
    struct Case { const char* address; QuizAccess access; Show show; };
    const Case cases[] = {
        {"/quizzes", QuizAccess::Denied, Show::QuizGate},
        {"/quizzes/new?subject=s", QuizAccess::Denied, Show::QuizGate},
        {"/quizzes", QuizAccess::Unknown, Show::Screen},  // drawn while access is worked out
        {"/quizzes", QuizAccess::Allowed, Show::Screen},
        {"/lop/abc", QuizAccess::Denied, Show::Screen},   // other routes have no gate
    };
    // Only the quiz routes have a gate, and it closes only on Denied; Unknown still draws the
    // screen.
    for (const auto& c : cases)
        EXPECT_EQ(decide(at(c.address, SessionState::signedIn(), std::nullopt, c.access)), showing(c.show)) << c.address;

    // Without a viewer the signed-in rule comes first.
    EXPECT_EQ(decide(at("/quizzes", SessionState::signedOut(), std::nullopt, QuizAccess::Denied)).replaceWith,
              QStringLiteral("/dang-nhap"));
}

TEST(Guards, SignInRoute) {
    struct Case { SessionState session; GuardPlan plan; };
    const Case cases[] = {
        {SessionState::loading(), showing(Show::Boot)},
        {SessionState::signedIn(), replacing("/")},
        {SessionState::signedOut(), showing(Show::Screen)},
        {SessionState::failed(ReadFailure::Network), showing(Show::Screen)},
    };
    // A failed session read shows the sign-in screen itself, unlike the signed-in routes, which
    // show BootError.
    for (const auto& c : cases) EXPECT_EQ(decide(at("/dang-nhap", c.session)), c.plan);
}

TEST(Guards, JoinTokenIntakeNeverKeepsTheToken) {
    // 1 + 43 = 44 allowed characters, inside the 16 to 128 range of isJoinTokenShape. The 129 'a'
    // case is one over the bound, so it must clear.
    const QString token = QStringLiteral("t") + QString(43, u'k');
    struct Case { QString address; JoinAction action; QString value; };
    const Case cases[] = {
        {QStringLiteral("/j/") + token, JoinAction::StoreToken, token},
        {QStringLiteral("/j/not-a-token"), JoinAction::Clear, QString()},
        {QStringLiteral("/j/") + QString(129, u'a'), JoinAction::Clear, QString()},
    };
    // Intake ignores the session: all three states expect the same plan, and the address always
    // becomes "/j".
    for (const SessionState& session : {SessionState::loading(), SessionState::signedIn(), SessionState::signedOut()}) {
        for (const auto& c : cases) {
            const GuardPlan plan = decide({matchRoute(c.address, true), c.address, session, std::nullopt, QuizAccess::Unknown});
            EXPECT_EQ(plan.replaceWith, QStringLiteral("/j"));
            EXPECT_EQ(plan.join, c.action);
            EXPECT_EQ(plan.joinValue, c.value);
        }
    }
}

TEST(Guards, UnguardedRoutesDoNotWaitForTheSession) {
    // All three addresses have SessionRule::None, so a loading session still draws the screen
    // instead of Boot.
    for (const char* address : {"/j", "/nowhere", "/dev/ui"})
        EXPECT_EQ(decide(at(address, SessionState::loading())), showing(Show::Screen)) << address;
}

TEST(Guards, TicketScreensNeedTheirTicketWhateverTheSession) {
    struct Case { const char* address; bool signInTicket; bool deviceTicket; GuardPlan plan; };
    const Case cases[] = {
        {"/doi-mat-khau", true, false, showing(Show::Screen)},
        {"/doi-mat-khau", false, true, replacing("/dang-nhap")},
        {"/thiet-bi", false, true, showing(Show::Screen)},
        {"/thiet-bi", true, false, replacing("/dang-nhap")},
        {"/thiet-bi", false, false, replacing("/dang-nhap")},
    };
    // Ticket routes ignore the session. A ticket of the other kind counts as no ticket, so each
    // screen needs its own flag.
    for (const SessionState& session : {SessionState::loading(), SessionState::signedOut()}) {
        for (const Case& c : cases) {
            GuardInput input = at(c.address, session);
            input.signInTicket = c.signInTicket;
            input.deviceTicket = c.deviceTicket;
            EXPECT_EQ(decide(input), c.plan) << c.address;
        }
    }
}
