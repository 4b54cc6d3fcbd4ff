/*
 * Turns the outcome of a session read into the reason to store and whether to delete the token.
 */
#include "app/frame/session_read.h"

namespace vl::frame {

SessionReadPlan planSessionRead(const SessionReadInput& input) {
    SessionReadPlan plan;
    if (input.viewer) return plan;
    std::optional<QString> reason = input.serverReason;
    // An empty server reason counts as none, so a stored token still gives EXPIRED.
    if (reason && reason->isEmpty()) reason.reset();
    if (!reason && input.tokenStored) reason = QLatin1String(kExpiredReason);
    if (!input.storeHasReason) plan.storeReason = reason;
    plan.deleteToken = input.tokenStored;
    return plan;
}

} // namespace vl::frame
