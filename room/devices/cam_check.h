#pragma once
// The camera of the preview before a class: opens the chosen camera into the preview once per
// key (device id and attempt) while it is on, and keeps its status by the rules of cam_status.h.
// Switching it off stops the camera (its light goes out).
//
// Not to be destroyed from inside its own change callback.
#include "common/clock.h"
#include "common/timer.h"
#include "room/devices/cam_status.h"
#include "room/devices/device_constants.h"
#include "room/devices/device_set.h"

#include <functional>
#include <memory>

namespace vl::room {

class CamCheck {
public:
    CamCheck(DeviceSet& devices, TimerFactory& timers, const Clock& clock);
    ~CamCheck();
    CamCheck(const CamCheck&) = delete;
    CamCheck& operator=(const CamCheck&) = delete;

    void open(const QString& deviceId, int attempt, QVideoSink* sink, QSize size = kPreviewSize, int fps = kPreviewFps);
    void switchOff();
    bool isOpen() const { return camera_ != nullptr; }

    CamStatus status() const { return state_.status; }
    // The camera in use (empty while off or when there is none).
    const QString& deviceId() const { return deviceId_; }

    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    void rearm();
    void changed(CamStatus before);

    DeviceSet& devices_;
    const Clock& clock_;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<CameraPreview> camera_;
    QString wantedId_;
    int attempt_ = -1;
    QString deviceId_;
    CamCheckState state_;
    std::function<void()> onChanged_;
};

} // namespace vl::room
