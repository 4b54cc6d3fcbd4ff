/*
 * Runs the pacing rules from paced_kernel against a real timer and a caller-supplied query. Each
 * public call feeds a kernel transition to apply, which stops or arms the timer and may start the
 * query. Each started query gets a run number and a `settled` callback that reaches the object
 * through a weak pointer, so a late or repeated answer is dropped.
 */
#include "rt/paced_refetch.h"

#include "rt/rt_log.h"

#include <exception>

namespace vl::rt {

PacedRefetch::PacedRefetch(RefetchQuery query, TimerFactory& timers, Random& random, qint64 maxMs)
    : query_(std::move(query)), random_(random), maxMs_(maxMs), self_(std::make_shared<PacedRefetch*>(this)) {
    timer_ = timers.create([this] { apply(pacedTimerFired(state_)); });
}

PacedRefetch::~PacedRefetch() {
    *self_ = nullptr;
    // Stopped so a pending fire cannot call back into the destroyed object.
    timer_->stop();
}

void PacedRefetch::now() { apply(pacedNow(state_)); }
void PacedRefetch::soon() { apply(pacedSoon(state_, maxMs_, random_.uniform())); }
void PacedRefetch::cancel() { apply(pacedCancel(state_)); }

void PacedRefetch::apply(const PacedStep& step) {
    if (step.cancelTimer) timer_->stop();
    if (step.armTimerMs) timer_->start(*step.armTimerMs);
    if (!step.startQuery) return;

    // Numbered before the query starts; a `settled` from an older run no longer matches and is
    // ignored.
    const quint64 run = ++run_;
    std::weak_ptr<PacedRefetch*> weak = self_;
    auto settled = [weak, run] {
        const auto self = weak.lock();
        if (!self || !*self) return;
        PacedRefetch* p = *self;
        // The `inFlight` check drops a second call of the same `settled`, since the first already
        // cleared it.
        if (p->run_ != run || !p->state_.inFlight) return;
        p->apply(pacedSettled(p->state_));
    };
    // With no query set, the run settles at once, so the state cannot stay in flight.
    if (!query_) {
        settled();
        return;
    }
    // A failing query is ignored: the next notice or the next reconnection re-reads.
    try {
        // Called through a copy, so a query that calls setQuery while running does not destroy the
        // function being executed.
        auto query = query_;
        query(settled);
    } catch (const std::exception& e) {
        qCDebug(lcRt) << "re-read failed:" << e.what();
        // A throw counts as settled, otherwise `inFlight` would stay set and block every later
        // run.
        settled();
    }
}

std::unique_ptr<PacedRefetch> coalescedRefetch(RefetchQuery run, TimerFactory& timers, Random& random) {
    return std::make_unique<PacedRefetch>(std::move(run), timers, random);
}

} // namespace vl::rt
