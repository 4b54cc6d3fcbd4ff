#pragma once
// The session rules of the routes: from the session read and the store, what the route shows,
// where it goes instead, and what it writes on the way. Pure; the router applies the plan.
#include "app/frame/route_table.h"
#include "app/frame/session_state.h"

#include <QString>
#include <optional>

namespace vl::frame {

inline constexpr char kHomePath[] = "/";
inline constexpr char kSignInPath[] = "/dang-nhap";
inline constexpr char kJoinPath[] = "/j";

enum class Show {
    Screen,     // the route's own screen
    Boot,       // the boot screen: the session read is in flight
    BootError,  // the session read failed with nothing cached
    QuizGate,   // the viewer may not author quizzes: the explanation screen
};

// What the route does to the join link store on the way.
enum class JoinAction {
    None,
    StoreToken,  // open the link with `joinValue` (a token)
    Clear,       // clear the link everywhere
    StoreEnd,    // store the end of a link session, reason `joinValue`, no end time
};

struct GuardPlan {
    Show show = Show::Screen;
    std::optional<QString> replaceWith;  // set: the route replaces itself and shows nothing
    std::optional<QString> rememberReturnTo;
    bool clearReturnTo = false;
    JoinAction join = JoinAction::None;
    QString joinValue;

    bool operator==(const GuardPlan&) const = default;
};

struct GuardInput {
    RouteMatch match;
    QString address;                   // the route's own address (path and query)
    SessionState session;
    std::optional<QString> returnTo;   // the store's address to reopen
    QuizAccess quizAccess = QuizAccess::Unknown;
    bool signInTicket = false;         // the store holds the sign-in step's ticket (`pending`)
    bool deviceTicket = false;         // the store holds the device-limit ticket
};

// The home rule of "/".
GuardPlan decideHome(const GuardInput& input);
// The signed-in rule, followed by the quiz gate when `quizGate`.
GuardPlan decideSignedIn(const GuardInput& input, bool quizGate);
// The sign-in route: boot while loading, "/" with a viewer.
GuardPlan decideSignIn(const GuardInput& input);
// "/j/$token": a token of the right shape is stored, anything else clears the link; either way
// the route becomes "/j", so the token never stays in the address.
GuardPlan decideJoinToken(const GuardInput& input);

// The ticket screens work from the sign-in result; without their ticket they become sign-in.
GuardPlan decideTicket(bool hasTicket);

// The rule of the matched route.
GuardPlan decide(const GuardInput& input);

} // namespace vl::frame
