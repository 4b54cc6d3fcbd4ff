#pragma once
// The own weak-network fallback on a 250 ms beat: reads the own participant's level, runs the
// fallback rules, and tells the room when the fallback level changes and when the "video paused"
// toast is due (once per fall from level 0).
#include "room/quality/fallback_rules.h"

#include <functional>
#include <memory>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class WeakNetworkFallback {
public:
    // `ownLevel` answers the own participant's current level (none while the server has not
    // scored it).
    WeakNetworkFallback(std::function<std::optional<NetLevel>()> ownLevel, const Clock* clock, TimerFactory* timers);
    ~WeakNetworkFallback();
    WeakNetworkFallback(const WeakNetworkFallback&) = delete;
    WeakNetworkFallback& operator=(const WeakNetworkFallback&) = delete;

    // start() begins the beat from level 0; stop() ends it and goes back to level 0 (all video).
    void start();
    void stop();

    int level() const { return state_.level; }
    bool receivesVideo(const QString& identity, const VideoFocus& focus) const {
        return fallbackReceivesVideo(state_.level, identity, focus);
    }
    bool audioOnly(const QString& identity, bool cameraOn, const VideoFocus& focus) const {
        return fallbackAudioOnly(state_.level, identity, cameraOn, focus);
    }

    void setOnLevelChanged(std::function<void(int level)> callback) { onLevelChanged_ = std::move(callback); }
    // Called when the weak-network toast should show (for kWeakToastMs).
    void setOnToast(std::function<void()> callback) { onToast_ = std::move(callback); }

private:
    void beat();

    std::function<std::optional<NetLevel>()> ownLevel_;
    const Clock& clock_;
    std::unique_ptr<Timer> timer_;
    FallbackState state_;
    std::function<void(int)> onLevelChanged_;
    std::function<void()> onToast_;
};

} // namespace vl::room
