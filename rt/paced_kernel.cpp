/*
 * Implements the pacing rules as pure transitions on a PacedState, each returning a PacedStep for
 * the caller to carry out. Timer requests set `pending`, starting a query sets `inFlight`, and
 * requests made while a query runs set `again`. The caller must report each finished query through
 * pacedSettled, or no later query starts.
 */
#include "rt/paced_kernel.h"

#include "rt/backoff.h"

namespace vl::rt {
namespace {

// Starts a query only when none is in flight; otherwise it records one more run, so many requests
// during a query collapse into one.
PacedStep run(PacedState& s, PacedStep step = {}) {
    if (s.inFlight) {
        s.again = true;
        return step;
    }
    s.inFlight = true;
    s.again = false;
    step.startQuery = true;
    return step;
}

} // namespace

PacedStep pacedNow(PacedState& s) {
    PacedStep step;
    if (s.pending) {
        s.pending = false;
        step.cancelTimer = true;
    }
    return run(s, step);
}

PacedStep pacedSoon(PacedState& s, qint64 maxMs, double r) {
    // A request while the timer is pending is merged: the timer keeps its first delay.
    if (s.pending) return {};
    s.pending = true;
    PacedStep step;
    step.armTimerMs = spreadDelayMs(maxMs, r);
    return step;
}

PacedStep pacedTimerFired(PacedState& s) {
    if (!s.pending) return {};
    s.pending = false;
    return run(s);
}

PacedStep pacedSettled(PacedState& s) {
    // A settle with no query in flight (a duplicate) changes nothing.
    if (!s.inFlight) return {};
    s.inFlight = false;
    if (!s.again) return {};
    return run(s);
}

PacedStep pacedCancel(PacedState& s) {
    PacedStep step;
    if (s.pending) {
        s.pending = false;
        step.cancelTimer = true;
    }
    // `inFlight` is left alone, so the running query still settles, but nothing follows it.
    s.again = false;
    return step;
}

} // namespace vl::rt
