#pragma once
// Retry of repeatable commands: on a retryable failure, wait and run again, 400 ms then 1200 ms,
// each times a uniform factor in [0.5, 1.5) from the cryptographic random source; after the last
// wait the last failure is passed on. A non-retryable failure is passed on at once.
#include "app/api/api_client.h"
#include "common/random.h"
#include "common/timer.h"

#include <functional>
#include <memory>
#include <vector>

namespace vl::api {

inline const std::vector<qint64> RETRY_DELAYS_MS{400, 1200};

// Waits `ms`, then runs `then`.
using Wait = std::function<void(qint64 ms, std::function<void()> then)>;
using Retryable = std::function<bool(const ApiError&)>;

// The wait before a retry: `baseMs` × (0.5 + `uniform`), `uniform` in [0, 1), rounded to the
// nearest millisecond.
qint64 jitteredDelay(qint64 baseMs, double uniform);

struct RetryPolicy {
    std::vector<qint64> delays = RETRY_DELAYS_MS;
    Wait wait;                        // required
    Retryable retryable = isTransient;  // isRetryableKeyed for commands with an idempotency key
    Random* random = nullptr;         // SystemRandom when null
};

// Runs `run` until it succeeds, fails for good, or the delays are used up; `done` gets that
// result once. The command itself carries its idempotency key, so every attempt sends the same.
void retryTransient(Command run, RetryPolicy policy, ApiDone done);

// Waits on timers from `timers`. The waits end (without running) when this object goes.
class TimerWait {
public:
    explicit TimerWait(TimerFactory& timers = QtTimerFactory::instance()) : timers_(timers) {}
    TimerWait(const TimerWait&) = delete;
    TimerWait& operator=(const TimerWait&) = delete;

    void wait(qint64 ms, std::function<void()> then);
    // This object's wait as a Wait; valid while this object lives.
    Wait asWait() {
        return [this](qint64 ms, std::function<void()> then) { wait(ms, std::move(then)); };
    }
    int pending() const;

private:
    TimerFactory& timers_;
    std::vector<std::unique_ptr<Timer>> inUse_;
    int firing_ = 0;  // inside a timer callback: no timer is dropped then
};

} // namespace vl::api
