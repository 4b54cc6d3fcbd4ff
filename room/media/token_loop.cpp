/*
 * Turns each event of the token re-request loop into a plan of actions for the caller to carry
 * out, keeping only State between calls. Each ask gets a fresh id, so a timeout or answer for an
 * older ask can be told apart from the one waited for. At most one ask is waited for at a time,
 * and delayArmed records whether the caller's retry timer is running.
 */
#include "room/media/token_loop.h"

#include "room/media/room_constants.h"

#include <cmath>

namespace vl::room::tokenloop {
namespace {

// lastAsk is pre-incremented from 0, so the first ask of a fresh State has id 1; the new id
// replaces any earlier waited-for ask.
Plan ask(State& s) {
    const quint64 id = ++s.lastAsk;
    s.waiting = id;
    // The timeout is armed first: an answer may come back from inside the ask.
    return {ArmAskTimeout{id, kRejoinAskTimeoutMs}, Ask{id}};
}

// The draw is taken only here; without one, r counts as 0, which gives the shortest wait.
Plan wait(State& s, const Draw& draw) {
    s.delayArmed = true;
    return {ArmDelay{retryDelayMs(draw ? draw() : 0.0)}};
}

void append(Plan& plan, Plan more) {
    for (Action& a : more) plan.push_back(std::move(a));
}

} // namespace

// NaN and infinities count as 0, then r is clamped to [0, 1] and the result is floored: with a
// base of 3000, r = 0.9999999 gives 4499.9997, so 4499; r = 7 gives 4500.
qint64 retryDelayMs(double r) {
    if (!std::isfinite(r) || r < 0) r = 0;
    if (r > 1) r = 1;
    return qint64(std::floor(double(kReconnectRetryMs) * (0.5 + r)));
}

// A second start while running plans nothing; offline, the first ask waits for delayFired or
// onlineAgain.
Plan start(State& s, bool online, const Draw& draw) {
    if (s.running) return {};
    s.running = true;
    return online ? ask(s) : wait(s, draw);
}

// Cancels only what is armed, so the plan is empty when nothing is; clearing waiting makes a later
// timeout or failure for the old id fall through.
Plan stop(State& s) {
    if (!s.running) return {};
    s.running = false;
    Plan plan;
    if (s.waiting) plan.push_back(CancelAskTimeout{});
    if (s.delayArmed) plan.push_back(CancelDelay{});
    s.waiting.reset();
    s.delayArmed = false;
    return plan;
}

// Nothing happens while an ask is waited for, so two asks never overlap; a pending delay is
// cancelled so its timer does not fire for nothing.
Plan onlineAgain(State& s) {
    if (!s.running || s.waiting) return {};
    Plan plan;
    if (s.delayArmed) plan.push_back(CancelDelay{});
    s.delayArmed = false;
    append(plan, ask(s));
    return plan;
}

// delayArmed is cleared even when stopped, because the timer has already fired.
Plan delayFired(State& s) {
    s.delayArmed = false;
    if (!s.running || s.waiting) return {};
    return ask(s);
}

// Only the waited-for ask's timeout counts. The request itself keeps running, so its late answer
// still reaches answered.
Plan askTimedOut(State& s, quint64 id, const Draw& draw) {
    if (!s.running || s.waiting != id) return {};
    s.waiting.reset();
    return wait(s, draw);
}

// Failures count only for the waited-for ask, but every other kind ends the loop whatever its id,
// through stop, whose cancel actions come first in the plan.
Plan answered(State& s, quint64 id, const TokenAnswer& answer, bool endInFlight, const Draw& draw) {
    if (!s.running) return {};
    switch (answer.kind) {
    case TokenAnswer::Kind::NetworkError:
    case TokenAnswer::Kind::ServerError: {
        // A failure of an ask already cut off was counted when it was cut off.
        if (s.waiting != id) return {};
        s.waiting.reset();
        Plan plan{CancelAskTimeout{}};
        append(plan, wait(s, draw));
        return plan;
    }
    case TokenAnswer::Kind::Token: {
        Plan plan = stop(s);
        plan.push_back(UseToken{answer.connection});
        return plan;
    }
    case TokenAnswer::Kind::OtherDevice: {
        Plan plan = stop(s);
        plan.push_back(Switched{answer.deviceLabel});
        return plan;
    }
    case TokenAnswer::Kind::Refused: {
        Plan plan = stop(s);
        // While this window's own request to end the class runs, a refusal is taken as that ending
        // rather than shown with its flash.
        if (endInFlight)
            plan.push_back(LeaveEnded{});
        else
            plan.push_back(LeaveWithFlash{answer.flash});
        return plan;
    }
    }
    return {};
}

} // namespace vl::room::tokenloop
