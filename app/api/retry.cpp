#include "app/api/retry.h"

#include <algorithm>
#include <cmath>

namespace vl::api {

qint64 jitteredDelay(qint64 baseMs, double uniform) {
    return qint64(std::llround(double(baseMs) * (0.5 + std::clamp(uniform, 0.0, 1.0))));
}

namespace {

struct RetryRun {
    Command run;
    RetryPolicy policy;
    ApiDone done;
    std::size_t waited = 0;
};

void attempt(const std::shared_ptr<RetryRun>& state) {
    state->run([state](const ApiResult& result) {
        const bool again = result.error && state->waited < state->policy.delays.size() &&
                           state->policy.retryable && state->policy.retryable(*result.error);
        if (!again) return state->done(result);
        Random& random = state->policy.random ? *state->policy.random : SystemRandom::instance();
        const qint64 ms = jitteredDelay(state->policy.delays[state->waited++], random.uniform());
        state->policy.wait(ms, [state] { attempt(state); });
    });
}

} // namespace

void retryTransient(Command run, RetryPolicy policy, ApiDone done) {
    Q_ASSERT(policy.wait);
    auto state = std::make_shared<RetryRun>(RetryRun{std::move(run), std::move(policy), std::move(done)});
    attempt(state);
}

void TimerWait::wait(qint64 ms, std::function<void()> then) {
    // Timers that have fired are dropped here, never while a callback runs.
    if (firing_ == 0) std::erase_if(inUse_, [](const std::unique_ptr<Timer>& t) { return !t->isActive(); });
    auto timer = timers_.create([this, then = std::move(then)] {
        ++firing_;
        then();
        --firing_;
    });
    timer->start(ms);
    inUse_.push_back(std::move(timer));
}

int TimerWait::pending() const {
    return int(std::count_if(inUse_.begin(), inUse_.end(),
                             [](const std::unique_ptr<Timer>& t) { return t->isActive(); }));
}

} // namespace vl::api
