#pragma once
// Polling intervals that cover lost notices. 0 means "do not poll".
#include "rt/bus_health.h"

#include <QtGlobal>

namespace vl::rt {

// Safety poll: socket down → 0 (the channel's offline poll takes over); bus healthy → 60 000 ms
// plus floor(random · 15 000), with `random` drawn once when the screen mounts; bus unhealthy or
// unknown → 10 000 ms. An inactive screen gets 0.
qint64 safetyPollMs(bool wsOnline, BusHealth bus, double random, bool active = true);

struct SessionPollInput {
    bool active = true;
    bool windowHidden = false;
    bool studentsPanelOpen = false;
    bool wsOnline = false;
    BusHealth bus = BusHealth::Unknown;
    double random = 0; // drawn once per screen
};

// The teacher room's session poll (`ClassroomSession`): every 8 s while the students/controls
// panel is open, otherwise the safety interval; never while the window is hidden.
qint64 sessionPollMs(const SessionPollInput& in);

// The session board (`ClassroomSessionBoard`) polls at the safety interval.
qint64 sessionBoardPollMs(const SessionPollInput& in);

// The student works grid polls every 10 s while it is shown.
qint64 worksGridPollMs(bool shown);

} // namespace vl::rt
