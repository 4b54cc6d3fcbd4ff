#include "app/api/session_lost_handler.h"

#include <QDateTime>
#include <QDebug>

namespace vl::api {

SessionLostHandler::SessionLostHandler(SessionCredentials& credentials, const Clock& clock)
    : credentials_(credentials), clock_(clock) {}

bool SessionLostHandler::report(std::optional<SignedOutReason> reason, std::optional<quint64> generation) {
    if (running_) return false;
    const quint64 session = generation.value_or(credentials_.generation());
    if (session != credentials_.generation()) return false;
    running_ = true;

    // Steps 1 and 2 read the stores before step 3 resets them.
    SessionLossInputs inputs;
    inputs.stored = hooks_.storedReason ? hooks_.storedReason() : std::nullopt;
    inputs.reported = reason;
    inputs.linkSessionEntered = hooks_.linkSessionEntered && hooks_.linkSessionEntered();
    inputs.linkEndStored = hooks_.linkEndStored && hooks_.linkEndStored();
    const SessionLossPlan plan = planSessionLoss(inputs);
    qInfo().noquote() << "[api] session lost:" << wireName(plan.reason);

    if (hooks_.resetStore) hooks_.resetStore();
    if (plan.storeLinkEnd && hooks_.storeLinkEnd) {
        const QString at = QDateTime::fromMSecsSinceEpoch(clock_.wallMs(), Qt::UTC).toString(Qt::ISODateWithMs);
        hooks_.storeLinkEnd(plan.reason, at);
    }
    if (plan.setSignedOut && hooks_.setSignedOut) hooks_.setSignedOut(plan.reason);
    // The token goes from memory at once (requests made from here on carry none); the store
    // follows. A store failure is logged: the next start meets a refused token and ends up here.
    credentials_.endSession(session, [](const bridge::Result<bridge::Empty>& r) {
        if (!r.ok()) qWarning().noquote() << "[api] could not delete the session token:" << r.error;
    });
    if (plan.clearCacheFirst && hooks_.clearCache) hooks_.clearCache();
    if (hooks_.navigate) hooks_.navigate(plan.route);
    if (!plan.clearCacheFirst && hooks_.clearCache) hooks_.clearCache();

    running_ = false;
    return true;
}

} // namespace vl::api
