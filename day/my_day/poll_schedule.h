#pragma once
// When My Day reads its schedule again: one read at a time, the next one an interval after the
// last answer (so a slow network never stacks reads), none while the window is hidden, and one
// at once when it shows again after having been hidden.
#include "common/timer.h"

#include <functional>
#include <memory>

namespace vl::day {

class PollSchedule {
public:
    // `read` sends one read; the owner reports its end with finished().
    PollSchedule(TimerFactory& timers, std::function<void()> read);

    // A read went out that the schedule did not start (the first read).
    void started();
    // The read in flight ended, with an answer or a failure; the next one is due `intervalMs`
    // later (while the window shows).
    void finished(qint64 intervalMs);
    // Reads at once unless a read is in flight ("Thử lại").
    void readNow();

    void setVisible(bool visible);
    bool visible() const { return visible_; }
    bool reading() const { return reading_; }

private:
    void due();

    std::function<void()> read_;
    std::unique_ptr<Timer> timer_;
    bool visible_ = true;
    bool reading_ = false;
};

} // namespace vl::day
