/*
 * Runs the microphone check before a class. open asks the DeviceSet for a meter and restarts the
 * MicCheckState. Device events and the timer feed the mic_status rules with the clock's time.
 * After each, rearm points the one timer at the next due moment and changed logs any status move
 * and notifies.
 */
#include "room/devices/mic_check.h"

#include "room/devices/device_log.h"

#include <algorithm>

namespace vl::room {

MicCheck::MicCheck(DeviceSet& devices, TimerFactory& timers, const Clock& clock)
    : devices_(devices), clock_(clock), timer_(timers.create()) {
    // A timer firing lets the time-based rules move the status, e.g. Checking to Silent six
    // seconds after the device answered, then re-arms for the next rule.
    timer_->setCallback([this] {
        const MicStatus before = state_.status;
        micTimePassed(state_, clock_.monotonicMs());
        rearm();
        changed(before);
    });
}

MicCheck::~MicCheck() = default;

void MicCheck::open(const QString& deviceId, int attempt) {
    // The same id and attempt with a meter open change nothing, so the status clock keeps running.
    // After close() the meter is gone and attempt_ is -1, so the next open always starts over.
    if (meter_ && deviceId == wantedId_ && attempt == attempt_) return;
    // The previous meter is closed before the state restarts, so by the set's rules none of its
    // events follow into the new check.
    meter_.reset();
    wantedId_ = deviceId;
    attempt_ = attempt;
    const MicStatus before = state_.status;
    state_ = micCheckStarted(clock_.monotonicMs());
    level_ = 0;
    MicrophoneEvents events;
    events.opened = [this] {
        const MicStatus was = state_.status;
        micOpened(state_, clock_.monotonicMs());
        rearm();
        changed(was);
    };
    events.level = [this](double level) {
        const MicStatus was = state_.status;
        level_ = level;
        micLevel(state_, level);
        rearm();
        changed(was);
    };
    events.failed = [this](const DeviceError& error) {
        // Logs deviceId_, the device actually opened, which differs from wantedId_ after a
        // fallback to the default.
        qCInfo(lcDevices).noquote() << "[devices] microphone" << deviceId_ << "failed:" << error.name << error.message;
        const MicStatus was = state_.status;
        // A failure zeroes the level, so level() and bars() read 0 after it.
        level_ = 0;
        micFailed(state_, error.name);
        rearm();
        changed(was);
    };
    meter_ = devices_.openMicrophone(deviceId, std::move(events));
    // An open that returns no meter leaves deviceId_ empty, and rearm then stops the timer.
    deviceId_ = meter_ ? meter_->deviceId() : QString();
    rearm();
    changed(before);
}

void MicCheck::close() {
    meter_.reset();
    attempt_ = -1;
    timer_->stop();
}

void MicCheck::rearm() {
    const std::optional<qint64> due = micNextDueMs(state_);
    // No due time, or no open meter, means no timer, so a closed or failed check never changes
    // status on its own.
    if (!due || !meter_) {
        timer_->stop();
        return;
    }
    // A due time already passed gives a zero delay, so the timer fires at once, not with a
    // negative interval.
    timer_->start(std::max<qint64>(0, *due - clock_.monotonicMs()));
}

void MicCheck::changed(MicStatus before) {
    if (state_.status != before)
        qCInfo(lcDevices).noquote() << "[devices] microphone" << deviceId_ << "->" << micStatusName(state_.status);
    if (onChanged_) onChanged_();
}

} // namespace vl::room
