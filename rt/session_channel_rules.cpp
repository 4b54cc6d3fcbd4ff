/*
 * Pure transitions over ResyncState: a drop after being online, or any offline poll, makes a
 * resync due. Coming online arms the spread only when a resync is due, and the fired spread clears
 * both flags.
 */
#include "rt/session_channel_rules.h"

#include "rt/backoff.h"
#include "rt/rt_constants.h"

namespace vl::rt {

bool channelOffline(bool networkAvailable, bool socketOpen, bool graceOver) {
    return !networkAvailable || (!socketOpen && graceOver);
}

ResyncStep resyncOnOnline(ResyncState& s) {
    s.wasOnline = true;
    // Nothing due, or a spread already waiting: only wasOnline is recorded.
    if (!s.due || s.waiting) return {};
    s.waiting = true;
    ResyncStep step;
    step.armSpread = true;
    return step;
}

ResyncStep resyncOnOffline(ResyncState& s) {
    ResyncStep step;
    if (s.wasOnline) s.due = true;
    if (s.waiting) {
        s.waiting = false;
        step.cancelSpread = true;
    }
    return step;
}

void resyncOnOfflinePoll(ResyncState& s) {
    s.due = true;
}

bool resyncFire(ResyncState& s) {
    if (!s.waiting) return false;
    s.waiting = false;
    s.due = false;
    return true;
}

// r = 0.5 gives 5000 + 2500 = 7500 ms.
qint64 firstOfflinePollMs(double r) {
    return kFirstPollMs + spreadDelayMs(kFirstPollSpreadMs, r);
}

} // namespace vl::rt
