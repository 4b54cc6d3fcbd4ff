/*
 * Runs each stored call once after its delay. after() files the call under a fresh id with its own
 * timer, and fire() marks the entry done and runs the call. Done entries are erased only at the
 * next after(), through purge(), because the firing timer is still running its callback. pending()
 * counts entries not yet done.
 */
#include "devserver/control/delayed_calls.h"

namespace vl::devserver {

void DelayedCalls::after(qint64 ms, std::function<void()> call) {
    purge();
    const quint64 id = nextId_++;
    // Ids only grow, so a timer's captured id never points at a newer entry.
    Entry& entry = entries_[id];
    entry.call = std::move(call);
    entry.timer = timers_.create([this, id] { fire(id); });
    entry.timer->start(ms);
}

int DelayedCalls::pending() const {
    int n = 0;
    for (const auto& [id, entry] : entries_) n += entry.done ? 0 : 1;
    return n;
}

void DelayedCalls::fire(quint64 id) {
    const auto it = entries_.find(id);
    if (it == entries_.end() || it->second.done) return;
    // The timer is running this callback: it is deleted later, by purge().
    it->second.done = true;
    // The call is moved out first. If it calls after(), purge() erases this entry while the call
    // is still running.
    const std::function<void()> call = std::move(it->second.call);
    call();
}

void DelayedCalls::purge() {
    for (auto it = entries_.begin(); it != entries_.end();) it = it->second.done ? entries_.erase(it) : std::next(it);
}

} // namespace vl::devserver
