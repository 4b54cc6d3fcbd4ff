/*
 * Wraps fallbackBeat on a timer every kFallbackEvaluateMs. Each beat feeds the clock's monotonic
 * time and the own level into the rules, keeps the new state, and reports a level change or a due
 * toast to the callbacks.
 */
#include "room/quality/weak_network_fallback.h"

#include "common/clock.h"
#include "common/required.h"
#include "common/timer.h"
#include "room/quality/quality_constants.h"

#include <stdexcept>

namespace vl::room {

WeakNetworkFallback::WeakNetworkFallback(std::function<std::optional<NetLevel>()> ownLevel, const Clock* clock,
                                         TimerFactory* timers)
    : ownLevel_(std::move(ownLevel)),
      clock_(required(clock, "WeakNetworkFallback", "a clock")),
      timer_(required(timers, "WeakNetworkFallback", "timers").create([this] { beat(); }, true)) {
    // An empty level function is refused at once rather than failing on the first beat.
    if (!ownLevel_) throw std::invalid_argument("WeakNetworkFallback needs the own level");
}

WeakNetworkFallback::~WeakNetworkFallback() = default;

void WeakNetworkFallback::start() {
    // An active timer means it has already started, which avoids a second immediate beat.
    if (timer_->isActive()) return;
    timer_->start(kFallbackEvaluateMs);
    // The first evaluation happens now rather than after the first interval.
    beat();
}

void WeakNetworkFallback::stop() {
    timer_->stop();
    const int before = state_.level;
    // Resets to the initial state and reports 0 only if the level was not already 0.
    state_ = {};
    if (before != 0 && onLevelChanged_) onLevelChanged_(0);
}

void WeakNetworkFallback::beat() {
    const FallbackStep step = fallbackBeat(state_, clock_.monotonicMs(), ownLevel_());
    const int before = state_.level;
    state_ = step.next;
    // The level callback runs only on a change; the toast follows the rules' own flag.
    if (state_.level != before && onLevelChanged_) onLevelChanged_(state_.level);
    if (step.toast && onToast_) onToast_();
}

} // namespace vl::room
