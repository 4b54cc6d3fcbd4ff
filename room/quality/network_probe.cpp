/*
 * Runs a network-check round as a chain of asynchronous steps. It asks for the probe room and
 * connects, then either publishes a test track and reads its statistics when the sample timer
 * fires, or waits for the server's first score. Every continuation and timer callback that reads
 * the connection is wrapped by inRound, so only answers of the current round reach the probe.
 * finish ends a round: it bumps the round counter, stops all three timers and leaves the room if
 * one was joined. The phase decides whether the room is in use and whether a server score ends the
 * round at once.
 */
#include "room/quality/network_probe.h"

#include "common/clock.h"
#include "common/required.h"
#include "common/timer.h"
#include "room/quality/quality_constants.h"

namespace vl::room {

NetworkProbe::NetworkProbe(ProbeConnection* connection, const Clock* clock, TimerFactory* timers)
    : connection_(required(connection, "NetworkProbe", "a probe connection")),
      clock_(required(clock, "NetworkProbe", "a clock")),
      round_(std::make_shared<quint64>(0)) {
    TimerFactory& t = required(timers, "NetworkProbe", "timers");
    sampleTimer_ = t.create([this] {
        connection_.readTestTrackStats(inRound<std::optional<ProbeStatsReport>>(
            [this](std::optional<ProbeStatsReport> report) { statsRead(std::move(report)); }));
    });
    // Cuts a sending round that has not finished in time and rates it one bar.
    limitTimer_ = t.create([this] { finish(NetLevel::Weak); });
    // Started only when no score was there at connection time, so it normally rates the connect
    // time.
    waitTimer_ = t.create([this] { finish(serverLatest_.value_or(connectLevel_)); });
    connection_.setOnLocalQuality([this](ServerQuality quality) { localQuality(quality); });
}

NetworkProbe::~NetworkProbe() {
    // Clears the score callback so the connection cannot call into this destroyed probe.
    connection_.setOnLocalQuality(nullptr);
    if (roomInUse()) connection_.leave();
}

// Wraps a step so that it runs only while its round is the current one (and the probe exists).
template <typename... Args>
std::function<void(Args...)> NetworkProbe::inRound(std::type_identity_t<std::function<void(Args...)>> step) {
    // The round number is captured now; a later start or finish increments it, and every step
    // wrapped before then is dropped.
    std::weak_ptr<quint64> current = round_;
    const quint64 round = *round_;
    return [current, round, step = std::move(step)](Args... args) {
        const auto alive = current.lock();
        if (alive && *alive == round) step(std::forward<Args>(args)...);
    };
}

bool NetworkProbe::roomInUse() const {
    return phase_ == Phase::Connecting || phase_ == Phase::Sending || phase_ == Phase::Waiting;
}

void NetworkProbe::start() {
    // Left before the phase changes, while phase_ still tells whether a room was joined.
    if (roomInUse()) connection_.leave();
    ++*round_;
    sampleTimer_->stop();
    limitTimer_->stop();
    waitTimer_->stop();
    phase_ = Phase::Asking;
    // A score from the previous round must not count in this one.
    serverLatest_.reset();
    result_.reset();
    if (onChanged_) onChanged_();
    connection_.askProbeRoom(inRound<std::optional<ProbeRoom>>([this](std::optional<ProbeRoom> room) {
        if (!room) {
            finish(std::nullopt);
            return;
        }
        phase_ = Phase::Connecting;
        connectStartMs_ = clock_.monotonicMs();
        connection_.connect(*room, inRound<bool>([this](bool ok) { connected(ok); }));
    }));
}

void NetworkProbe::connected(bool ok) {
    if (!ok) {
        finish(std::nullopt);
        return;
    }
    // Measured from the room's answer to the connection's answer: 300 ms gives Good, 1'500 ms
    // Medium and 4'000 ms Weak.
    connectLevel_ = connectTimeLevel(clock_.monotonicMs() - connectStartMs_);
    if (connection_.canMakeTestTrack()) {
        phase_ = Phase::Sending;
        // The limit starts before publishing, so it covers the publication, the sample time and
        // the statistics read.
        limitTimer_->start(kProbeLimitMs);
        connection_.publishTestTrack(inRound<bool>([this](bool published) { this->published(published); }));
        return;
    }
    phase_ = Phase::Waiting;
    // localQuality records scores from Connecting on, so a score may already be here.
    if (serverLatest_) {
        finish(serverLatest_);  // scored while connecting: that is the first score
        return;
    }
    waitTimer_->start(kProbeWaitMs);
}

void NetworkProbe::published(bool ok) {
    if (!ok) {
        finish(probeResultWithTrack(std::nullopt, serverLatest_, connectLevel_));
        return;
    }
    sampleTimer_->start(kProbeSampleMs);
}

void NetworkProbe::statsRead(std::optional<ProbeStatsReport> report) {
    std::optional<NetLevel> measured;
    if (report) measured = measureProbe(*report).level;
    finish(probeResultWithTrack(measured, serverLatest_, connectLevel_));
}

void NetworkProbe::localQuality(ServerQuality quality) {
    if (!roomInUse()) return;  // a score of a room this probe has left or not joined yet
    const auto level = levelFromServer(quality);
    if (!level) return;
    serverLatest_ = level;
    // While sending, the score is only kept so it can be combined with the test result.
    if (phase_ == Phase::Waiting) finish(level);
}

void NetworkProbe::finish(std::optional<NetLevel> result) {
    // Read before phase_ becomes Done, which would make roomInUse false.
    const bool leave = roomInUse();
    ++*round_;
    sampleTimer_->stop();
    limitTimer_->stop();
    waitTimer_->stop();
    phase_ = Phase::Done;
    result_ = result;
    if (leave) connection_.leave();
    // Listeners are told after the room is left and the result is set, so status() already shows
    // the outcome.
    if (onChanged_) onChanged_();
}

} // namespace vl::room
