#pragma once
// Timers behind an interface, so tests fire them from a fake clock instead of waiting.
#include <QtGlobal>
#include <functional>
#include <memory>

namespace vl {

class Timer {
public:
    virtual ~Timer() = default;
    // Arms the timer; a running timer is restarted. Repeating timers fire every `ms`.
    virtual void start(qint64 ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setRepeating(bool repeating) = 0;
    virtual void setCallback(std::function<void()> callback) = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create() = 0;

    // Convenience: a timer with its callback already set.
    std::unique_ptr<Timer> create(std::function<void()> callback, bool repeating = false);
};

// QTimer-backed timers living on the calling thread's event loop. A callback that throws is
// caught, logged and reported through guarded() (common/guarded.h) as "timer".
class QtTimerFactory final : public TimerFactory {
public:
    using TimerFactory::create;
    std::unique_ptr<Timer> create() override;
    static QtTimerFactory& instance();
};

} // namespace vl
