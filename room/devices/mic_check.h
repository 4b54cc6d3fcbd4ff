#pragma once
// The microphone of the preview before a class: opens the chosen microphone once per key (device
// id and attempt), follows its levels and keeps its status by the rules of mic_status.h, arming
// one timer for the next rule that waits on time.
//
// Not to be destroyed from inside its own change callback.
#include "common/clock.h"
#include "common/timer.h"
#include "room/devices/device_set.h"
#include "room/devices/mic_status.h"

#include <functional>
#include <memory>

namespace vl::room {

class MicCheck {
public:
    MicCheck(DeviceSet& devices, TimerFactory& timers, const Clock& clock);
    ~MicCheck();
    MicCheck(const MicCheck&) = delete;
    MicCheck& operator=(const MicCheck&) = delete;

    // Opens the microphone `deviceId` (empty: the default) for this attempt; the key of the open
    // microphone again changes nothing, another key starts over.
    void open(const QString& deviceId, int attempt);
    // Stops the microphone (leaving the screen); the status stays as it was.
    void close();
    bool isOpen() const { return meter_ != nullptr; }

    MicStatus status() const { return state_.status; }
    // The latest level (0 before the first one and after a failure), and its bars.
    double level() const { return level_; }
    int bars() const { return meterBars(level_); }
    // The microphone in use: the chosen one, or the default when the chosen one is gone.
    const QString& deviceId() const { return deviceId_; }

    // Called after every change of status, level or device.
    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    void rearm();
    void changed(MicStatus before);

    DeviceSet& devices_;
    const Clock& clock_;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<MicrophoneMeter> meter_;
    QString wantedId_;
    int attempt_ = -1;
    QString deviceId_;
    MicCheckState state_;
    double level_ = 0;
    std::function<void()> onChanged_;
};

} // namespace vl::room
