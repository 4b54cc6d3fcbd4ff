/*
 * Pure rules for the reconnection watchdog: each event updates the caller's WatchdogState and
 * returns a WatchdogStep telling the owner to arm its single timer at dueMs, cancel it, or keep it
 * as is.
 */
#include "room/media/reconnect_watchdog.h"

#include "room/media/room_constants.h"

#include <algorithm>

namespace vl::room {

qint64 lostMoment(qint64 reconnectStart, std::optional<qint64> hint) {
    // With start 100'000, hint 80'000 gives max(80'000, 85'000) = 85'000.
    if (!hint || *hint >= reconnectStart) return reconnectStart;
    return std::max(*hint, reconnectStart - kLostHintLeadMs);
}

WatchdogStep watchdogOnState(WatchdogState& s, ConnectionState state, qint64 nowMs, std::optional<qint64> hint) {
    // Cleared before the branch below, so a Disconnected state keeps the start for
    // watchdogLostSince.
    if (state == ConnectionState::Connected) s.reconnectStart.reset();
    if (state != ConnectionState::Reconnecting && state != ConnectionState::SignalReconnecting) {
        if (!s.armed) return {};
        s.armed = false;
        return {WatchdogStep::Timer::Cancel};
    }
    // Only the first reconnecting state sets the start; a later one re-arms for the same deadline.
    if (!s.reconnectStart) s.reconnectStart = nowMs;
    s.armed = true;
    return {WatchdogStep::Timer::Arm, lostMoment(*s.reconnectStart, hint) + kReconnectWindowMs};
}

WatchdogStep watchdogOnHint(WatchdogState& s, std::optional<qint64> hint) {
    if (!s.armed || !s.reconnectStart) return {};
    return {WatchdogStep::Timer::Arm, lostMoment(*s.reconnectStart, hint) + kReconnectWindowMs};
}

void watchdogFired(WatchdogState& s) { s.armed = false; }

std::optional<qint64> watchdogLostSince(const WatchdogState& s, std::optional<qint64> hint) {
    if (!s.reconnectStart) return std::nullopt;
    return lostMoment(*s.reconnectStart, hint);
}

} // namespace vl::room
