#pragma once
// A paced re-read of one query (`PacedRefetch`): call it to re-read now, `soon()` to re-read after
// a random wait in [0, maxMs) merged with other requests, `cancel()` when leaving the screen.
#include "common/random.h"
#include "common/timer.h"
#include "rt/paced_kernel.h"
#include "rt/rt_constants.h"

#include <functional>
#include <memory>

namespace vl::rt {

// Starts the query; calls `settled` once when it finished, whether it succeeded or failed.
using RefetchQuery = std::function<void(std::function<void()> settled)>;

class PacedRefetch {
public:
    PacedRefetch(RefetchQuery query, TimerFactory& timers, Random& random, qint64 maxMs = kRtSpreadMs);
    ~PacedRefetch();
    PacedRefetch(const PacedRefetch&) = delete;
    PacedRefetch& operator=(const PacedRefetch&) = delete;

    // Replaces the query; the next run uses it.
    void setQuery(RefetchQuery query) { query_ = std::move(query); }

    void operator()() { now(); }
    void now();
    void soon();
    void cancel();

    bool pending() const { return state_.pending; }
    bool inFlight() const { return state_.inFlight; }
    qint64 maxMs() const { return maxMs_; }

private:
    void apply(const PacedStep& step);

    RefetchQuery query_;
    Random& random_;
    qint64 maxMs_;
    PacedState state_;
    std::unique_ptr<Timer> timer_;
    quint64 run_ = 0; // number of the query in flight; a late or repeated settle of another is ignored
    std::shared_ptr<PacedRefetch*> self_;
};

// A paced re-read with the default spread (500 ms).
std::unique_ptr<PacedRefetch> coalescedRefetch(RefetchQuery run, TimerFactory& timers, Random& random);

} // namespace vl::rt
