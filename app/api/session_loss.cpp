/*
 * Decides whether a server answer means the session is gone, with which reason, and what steps
 * follow. sessionLossOf reads the error's classification and extensions, mapSignedOutReason turns
 * a reason text into the enumeration, and planSessionLoss turns the reasons already known into
 * flags and a route. None of them changes state; the caller applies the plan.
 */
#include "app/api/session_loss.h"

#include "common/signed_out_reason.h"

namespace vl::api {

std::optional<SignedOutReason> mapSignedOutReason(QStringView raw) {
    const std::optional<QString> name = vl::mapSignedOutReason(raw);
    if (!name) return std::nullopt;
    const SignedOutReason reason = enumFrom<SignedOutReason>(*name);
    // A mapped name that no member matches falls back to EXPIRED, while no name stays no reason.
    return reason == SignedOutReason::Unknown ? SignedOutReason::EXPIRED : reason;
}

std::optional<SessionLoss> sessionLossOf(const QString& operationName, const ApiError& error) {
    // Sign-out's own answer never counts as a loss here.
    if (operationName == QLatin1String("ClassroomLogout")) return std::nullopt;
    const AppError app = classifyError(error);
    if (app.kind != ErrorClass::Graphql || !isSessionError(app.code)) return std::nullopt;
    // No reason, so the handler's rule (stored, else reported, else EXPIRED) decides.
    if (app.code == QLatin1String("WRONG_SCHOOL_HOST")) return SessionLoss{std::nullopt};
    const QJsonObject& extensions = error.errors.first().extensions;
    const QJsonValue revoked = extensions.value(QLatin1String("revokedReason"));
    if (extensions.value(QLatin1String("reason")).toString() == QLatin1String("SESSION_REVOKED") && revoked.isString())
        return SessionLoss{mapSignedOutReason(revoked.toString())};
    return SessionLoss{SignedOutReason::EXPIRED};
}

SessionLossPlan planSessionLoss(const SessionLossInputs& inputs) {
    SessionLossPlan plan;
    // The stored reason wins over the reported one: stored none and reported SESSION_CANCELLED
    // gives SESSION_CANCELLED, and both none gives EXPIRED.
    plan.reason = inputs.stored.value_or(inputs.reported.value_or(SignedOutReason::EXPIRED));
    if (plan.reason == SignedOutReason::EXPIRED && inputs.linkSessionEntered) plan.reason = SignedOutReason::SESSION_ENDED;
    plan.linkEnd = plan.reason == SignedOutReason::SESSION_ENDED || plan.reason == SignedOutReason::SESSION_CANCELLED;
    if (plan.linkEnd) {
        plan.storeLinkEnd = !inputs.linkEndStored;
        plan.route = QLatin1String(kJoinRoute);
        // A link end navigates to the join route first and clears the cache afterwards.
        plan.clearCacheFirst = false;
    } else {
        plan.setSignedOut = true;
        plan.route = QLatin1String(kSignInRoute);
        plan.clearCacheFirst = true;
    }
    return plan;
}

} // namespace vl::api
