#pragma once
// Calls to run after a while, on the injected timers; each runs once.
#include "common/timer.h"

#include <functional>
#include <map>
#include <memory>

namespace vl::devserver {

class DelayedCalls {
public:
    explicit DelayedCalls(TimerFactory& timers) : timers_(timers) {}

    void after(qint64 ms, std::function<void()> call);
    // Calls still waiting.
    int pending() const;
    // Drops every waiting call without running it.
    void cancelAll() { entries_.clear(); }

private:
    struct Entry {
        std::unique_ptr<Timer> timer;
        std::function<void()> call;
        bool done = false;
    };
    void fire(quint64 id);
    void purge();

    TimerFactory& timers_;
    std::map<quint64, Entry> entries_;
    quint64 nextId_ = 1;
};

} // namespace vl::devserver
