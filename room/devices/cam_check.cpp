/*
 * Drives the camera preview. open replaces any previous camera, resets the pure status state to
 * opening, and gives the device set callbacks for the first frame and for failures. The timer
 * covers the deadline from opening to pending. Each path that can move the status ends with rearm,
 * which reschedules or stops the timer from the new state, and then changed, which logs and
 * notifies only on a real transition.
 */
#include "room/devices/cam_check.h"

#include "room/devices/device_log.h"

#include <algorithm>

namespace vl::room {

CamCheck::CamCheck(DeviceSet& devices, TimerFactory& timers, const Clock& clock)
    : devices_(devices), clock_(clock), timer_(timers.create()) {
    timer_->setCallback([this] {
        const CamStatus before = state_.status;
        camTimePassed(state_, clock_.monotonicMs());
        rearm();
        changed(before);
    });
}

CamCheck::~CamCheck() = default;

void CamCheck::open(const QString& deviceId, int attempt, QVideoSink* sink, QSize size, int fps) {
    // The same key while a camera is open is a no-op; a new attempt number forces the same device
    // to reopen.
    if (camera_ && deviceId == wantedId_ && attempt == attempt_) return;
    camera_.reset();
    wantedId_ = deviceId;
    attempt_ = attempt;
    const CamStatus before = state_.status;
    // The state becomes Opening before the camera is requested, so the new camera's events act on
    // this fresh state.
    state_ = camCheckStarted(clock_.monotonicMs());
    CameraPreviewEvents events;
    events.firstFrame = [this] {
        const CamStatus was = state_.status;
        camFirstFrame(state_);
        rearm();
        changed(was);
    };
    events.failed = [this](const DeviceError& error) {
        qCInfo(lcDevices).noquote() << "[devices] camera" << deviceId_ << "failed:" << error.name << error.message;
        const CamStatus was = state_.status;
        camFailed(state_, error.name);
        rearm();
        changed(was);
    };
    camera_ = devices_.openCamera(deviceId, sink, size, fps, std::move(events));
    // The id comes from the opened camera, so an empty wanted id turns into the id of the device
    // actually chosen.
    deviceId_ = camera_ ? camera_->deviceId() : QString();
    rearm();
    changed(before);
}

void CamCheck::switchOff() {
    camera_.reset();
    attempt_ = -1;
    const CamStatus before = state_.status;
    camSwitchedOff(state_);
    deviceId_.clear();
    rearm();
    changed(before);
}

void CamCheck::rearm() {
    const std::optional<qint64> due = camNextDueMs(state_);
    if (!due || !camera_) {
        timer_->stop();
        return;
    }
    // The delay is clamped at zero when the deadline has already passed. For example, opened at
    // 1000 with the 15 s hint, at 6000 this waits 10000 ms.
    timer_->start(std::max<qint64>(0, *due - clock_.monotonicMs()));
}

void CamCheck::changed(CamStatus before) {
    if (state_.status == before) return;
    if (deviceId_.isEmpty()) qCInfo(lcDevices).noquote() << "[devices] camera ->" << camStatusName(state_.status);
    else qCInfo(lcDevices).noquote() << "[devices] camera" << deviceId_ << "->" << camStatusName(state_.status);
    if (onChanged_) onChanged_();
}

} // namespace vl::room
