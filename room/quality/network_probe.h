#pragma once
// The device check's network measurement, one round at a time: ask for the probe room, connect
// and note how long that took, then either send the test track for 4 s and read its statistics
// (the whole test cut at 8 s, which gives one bar), or, without a test track, wait up to 5 s for
// the server's first score (else rate the connect time). A refused probe or a failed connection
// gives no result. The probe room is left as soon as the round ends.
#include "room/quality/probe_connection.h"
#include "room/quality/probe_rules.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class NetworkProbe {
public:
    NetworkProbe(ProbeConnection* connection, const Clock* clock, TimerFactory* timers);
    ~NetworkProbe();
    NetworkProbe(const NetworkProbe&) = delete;
    NetworkProbe& operator=(const NetworkProbe&) = delete;

    // Starts a round, leaving any round still running (the again action). Until the first round
    // ends the status is `checking`.
    void start();

    ProbeStatus status() const { return probeStatus(phase_ != Phase::Done, result_); }
    // The level of the last finished round; none while running or after a failure.
    std::optional<NetLevel> result() const { return phase_ == Phase::Done ? result_ : std::nullopt; }
    void setOnChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }

private:
    enum class Phase { Idle, Asking, Connecting, Sending, Waiting, Done };

    template <typename... Args>
    std::function<void(Args...)> inRound(std::type_identity_t<std::function<void(Args...)>> step);
    void connected(bool ok);
    void published(bool ok);
    void statsRead(std::optional<ProbeStatsReport> report);
    void localQuality(ServerQuality quality);
    void finish(std::optional<NetLevel> result);
    bool roomInUse() const;

    ProbeConnection& connection_;
    const Clock& clock_;
    std::unique_ptr<Timer> sampleTimer_;  // the test track's 4 s
    std::unique_ptr<Timer> limitTimer_;   // the whole test's 8 s
    std::unique_ptr<Timer> waitTimer_;    // 5 s for a first score without a test track
    std::function<void()> onChanged_;
    std::shared_ptr<quint64> round_;      // answers of other rounds are dropped
    Phase phase_ = Phase::Idle;
    qint64 connectStartMs_ = 0;
    NetLevel connectLevel_ = NetLevel::Good;
    std::optional<NetLevel> serverLatest_;
    std::optional<NetLevel> result_;
};

} // namespace vl::room
