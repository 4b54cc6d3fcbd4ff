/*
 * Turns screen and connection state into polling periods, where 0 means no poll. The session and
 * board periods fall back to the shared safety period, which adds a random spread while the bus is
 * healthy.
 */
#include "rt/poll_intervals.h"

#include "rt/backoff.h"
#include "rt/rt_constants.h"

namespace vl::rt {

qint64 safetyPollMs(bool wsOnline, BusHealth bus, double random, bool active) {
    if (!active || !wsOnline) return 0;
    // For example, random 0.5 gives 60 000 + 7 500 = 67 500 ms.
    if (bus == BusHealth::Healthy) return kSafePollMs + spreadDelayMs(kSafePollJitterMs, random);
    return kFastPollMs;
}

qint64 sessionPollMs(const SessionPollInput& in) {
    if (!in.active || in.windowHidden) return 0;
    // Returned before the socket or bus is looked at.
    if (in.studentsPanelOpen) return kStudentsPanelPollMs;
    return safetyPollMs(in.wsOnline, in.bus, in.random);
}

qint64 sessionBoardPollMs(const SessionPollInput& in) {
    // The board ignores the hidden window and the students panel.
    return safetyPollMs(in.wsOnline, in.bus, in.random, in.active);
}

qint64 worksGridPollMs(bool shown) {
    return shown ? kWorksGridPollMs : 0;
}

} // namespace vl::rt
