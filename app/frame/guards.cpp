/*
 * Turns a route's session rule and the window's state into a GuardPlan. A plan either shows the
 * boot, error, quiz-gate or route screen, or replaces the address, with side orders to remember or
 * clear a return address and to store or clear join data. decide dispatches on sessionRule, and
 * each decideX handles one rule.
 */
#include "app/frame/guards.h"

#include "app/frame/join_token.h"

namespace vl::frame {
namespace {

GuardPlan show(Show what) {
    GuardPlan plan;
    plan.show = what;
    return plan;
}

GuardPlan replaceWith(const QString& path) {
    GuardPlan plan;
    plan.replaceWith = path;
    return plan;
}

bool isLinkSessionEnd(const std::optional<QString>& reason) {
    if (!reason) return false;
    const QString upper = reason->toUpper();
    return upper == QLatin1String("SESSION_ENDED") || upper == QLatin1String("SESSION_CANCELLED");
}

} // namespace

GuardPlan decideHome(const GuardInput& input) {
    const SessionState& s = input.session;
    if (s.phase == SessionPhase::Loading) return show(Show::Boot);
    if (s.phase == SessionPhase::Failed) return show(Show::BootError);
    if (s.viewer) {
        if (!input.returnTo) return show(Show::Screen);
        GuardPlan plan = replaceWith(*input.returnTo);
        plan.clearReturnTo = true;
        return plan;
    }
    // The reason is matched in any letter case and stored upper-cased: "session_ended" leads to /j
    // with SESSION_ENDED.
    if (isLinkSessionEnd(s.signedOutReason)) {
        GuardPlan plan = replaceWith(QLatin1String(kJoinPath));
        plan.join = JoinAction::StoreEnd;
        plan.joinValue = s.signedOutReason->toUpper();
        return plan;
    }
    return replaceWith(QLatin1String(kSignInPath));
}

GuardPlan decideSignedIn(const GuardInput& input, bool quizGate) {
    const SessionState& s = input.session;
    if (s.phase == SessionPhase::Loading) return show(Show::Boot);
    if (s.phase == SessionPhase::Failed) return show(Show::BootError);
    if (!s.viewer) {
        GuardPlan plan = replaceWith(QLatin1String(kSignInPath));
        // The guarded address is remembered so that decideHome can later replace "/" with it and
        // clear it once a viewer exists.
        plan.rememberReturnTo = input.address;
        return plan;
    }
    // The quiz gate is checked only after a viewer is known, and only Denied shows it.
    if (quizGate && input.quizAccess == QuizAccess::Denied) return show(Show::QuizGate);
    return show(Show::Screen);
}

GuardPlan decideSignIn(const GuardInput& input) {
    const SessionState& s = input.session;
    if (s.phase == SessionPhase::Loading) return show(Show::Boot);
    // Unlike the other rules, a Failed session shows the sign-in screen itself rather than the
    // boot error.
    if (s.phase == SessionPhase::Done && s.viewer) return replaceWith(QLatin1String(kHomePath));
    return show(Show::Screen);
}

// The intake always replaces itself with /j. A token of the wrong shape clears the stored join
// data instead of keeping it.
GuardPlan decideJoinToken(const GuardInput& input) {
    GuardPlan plan = replaceWith(QLatin1String(kJoinPath));
    const QString token = input.match.params.value(QStringLiteral("token")).toString();
    if (isJoinTokenShape(token)) {
        plan.join = JoinAction::StoreToken;
        plan.joinValue = token;
    } else {
        plan.join = JoinAction::Clear;
    }
    return plan;
}

GuardPlan decideTicket(bool hasTicket) {
    return hasTicket ? show(Show::Screen) : replaceWith(QLatin1String(kSignInPath));
}

GuardPlan decide(const GuardInput& input) {
    switch (sessionRule(input.match.route)) {
    case SessionRule::Home: return decideHome(input);
    case SessionRule::SignedIn: return decideSignedIn(input, false);
    case SessionRule::SignedInQuizGate: return decideSignedIn(input, true);
    case SessionRule::SignIn: return decideSignIn(input);
    case SessionRule::JoinTokenIntake: return decideJoinToken(input);
    case SessionRule::SignInTicket: return decideTicket(input.signInTicket);
    case SessionRule::DeviceTicket: return decideTicket(input.deviceTicket);
    case SessionRule::None: return show(Show::Screen);
    }
    // Reached only for a value outside the enum, which shows the screen.
    return show(Show::Screen);
}

} // namespace vl::frame
