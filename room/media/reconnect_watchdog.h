#pragma once
// The reconnection watchdog: the media client may reconnect on its own for a while, but after
// 60 s from the moment the connection was lost the room is left as lost (the server no longer
// accepts the old token after its own grace, so the client would retry in vain).
//
// Pure rules over monotonic milliseconds; the media room component arms the one timer.
#include "room/media/media_room.h"

#include <QtGlobal>
#include <optional>

namespace vl::room {

struct WatchdogState {
    // When the current reconnection began; kept until the room is connected again, so a leave
    // that follows a reconnection can tell when the connection was lost.
    std::optional<qint64> reconnectStart;
    bool armed = false;
};

struct WatchdogStep {
    enum class Timer { Keep, Arm, Cancel };
    Timer timer = Timer::Keep;
    qint64 dueMs = 0; // for Arm
};

// The lost moment: the reconnection start, moved back to an outside hint of when the connection
// was lost, but by at most 15 s. A hint after the start changes nothing.
qint64 lostMoment(qint64 reconnectStart, std::optional<qint64> hint);

// The media client's connection state changed at `nowMs`.
WatchdogStep watchdogOnState(WatchdogState& s, ConnectionState state, qint64 nowMs, std::optional<qint64> hint);
// The outside hint changed: an armed watchdog moves to the new lost moment.
WatchdogStep watchdogOnHint(WatchdogState& s, std::optional<qint64> hint);
// The timer fired: it is disarmed.
void watchdogFired(WatchdogState& s);
// The lost moment to report with a leave, when a reconnection preceded it.
std::optional<qint64> watchdogLostSince(const WatchdogState& s, std::optional<qint64> hint);

} // namespace vl::room
