/*
 * Paces reads with a timer the schedule owns. started() marks a read in flight and stops the
 * timer, finished() rearms it only while visible, and readNow() does nothing while a read is in
 * flight.
 */
#include "day/my_day/poll_schedule.h"

namespace vl::day {

PollSchedule::PollSchedule(TimerFactory& timers, std::function<void()> read)
    : read_(std::move(read)), timer_(timers.create([this] { due(); })) {}

void PollSchedule::started() {
    reading_ = true;
    timer_->stop();
}

void PollSchedule::finished(qint64 intervalMs) {
    reading_ = false;
    if (visible_) timer_->start(intervalMs);
}

void PollSchedule::readNow() {
    if (reading_) return;
    started();
    read_();
}

void PollSchedule::due() {
    if (visible_) readNow();
}

void PollSchedule::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Hiding stops the timer but leaves a read in flight alone; when it ends, finished() does not
    // rearm the timer while hidden.
    if (!visible) {
        timer_->stop();
        return;
    }
    // Back from hidden: one read now; its answer arms the cadence again.
    readNow();
}

} // namespace vl::day
