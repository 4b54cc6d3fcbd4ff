#pragma once
// The token re-request loop, as plans: after the media room was lost, ask the school for a new
// token until one comes, a refusal ends the class for this device, or the loop is stopped.
//
// - One ask at a time. An ask without an answer after 4 s counts as a network failure for the
//   loop; the request itself keeps running, and a token it brings later is still used.
// - After a network or server failure the next ask waits floor(3000 · (0.5 + r)) ms (1.5–4.5 s),
//   so a whole class dropped together does not ask in step.
// - The first ask goes at once when the machine is online and the control channel is up,
//   otherwise after one such wait. The network or the channel coming back asks at once.
// - A token, from any ask, ends the loop while it runs; once stopped, answers are dropped.
#include "room/media/token_answer.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace vl::room {

namespace tokenloop {

struct State {
    bool running = false;
    quint64 lastAsk = 0;             // ids of asks, counted over the loop's whole life
    std::optional<quint64> waiting;  // the ask the loop waits for (not yet cut off)
    bool delayArmed = false;
};

struct Ask { quint64 id; };
struct ArmAskTimeout { quint64 id; qint64 ms; };
struct CancelAskTimeout {};
struct ArmDelay { qint64 ms; };
struct CancelDelay {};
struct UseToken { RoomConnection connection; };
struct Switched { QString deviceLabel; };
struct LeaveEnded {};
struct LeaveWithFlash { QString flash; };

using Action = std::variant<Ask, ArmAskTimeout, CancelAskTimeout, ArmDelay, CancelDelay, UseToken, Switched,
                            LeaveEnded, LeaveWithFlash>;
using Plan = std::vector<Action>;

// A uniform draw in [0, 1), taken only when a wait is planned.
using Draw = std::function<double()>;

// floor(3000 · (0.5 + r)), r clamped to [0, 1] (not finite counts as 0).
qint64 retryDelayMs(double r);

// `online`: the machine is online and the control channel is up.
Plan start(State& s, bool online, const Draw& draw);
Plan stop(State& s);
// The machine came online or the control channel came back.
Plan onlineAgain(State& s);
Plan delayFired(State& s);
Plan askTimedOut(State& s, quint64 id, const Draw& draw);
// `endInFlight`: this window's own request to end the class is running.
Plan answered(State& s, quint64 id, const TokenAnswer& answer, bool endInFlight, const Draw& draw);

} // namespace tokenloop
} // namespace vl::room
