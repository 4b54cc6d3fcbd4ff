#pragma once
// The rules of a paced re-read as pure functions: at most one query in flight, one more after it
// when asked meanwhile, and scheduled requests merged into one pending timer.
#include <QtGlobal>
#include <optional>

namespace vl::rt {

struct PacedState {
    bool pending = false;  // a scheduled re-read waits on the timer
    bool inFlight = false;
    bool again = false;    // run once more when the query in flight settles
};

struct PacedStep {
    bool cancelTimer = false;
    std::optional<qint64> armTimerMs;
    bool startQuery = false;

    bool operator==(const PacedStep&) const = default;
};

// A direct call: cancel any pending timer and run now.
PacedStep pacedNow(PacedState& s);
// `soon()`: arm the timer for floor(r · maxMs) unless one is pending.
PacedStep pacedSoon(PacedState& s, qint64 maxMs, double r);
PacedStep pacedTimerFired(PacedState& s);
PacedStep pacedSettled(PacedState& s);
// Drops the pending timer and the run-again flag; a query in flight still settles.
PacedStep pacedCancel(PacedState& s);

} // namespace vl::rt
