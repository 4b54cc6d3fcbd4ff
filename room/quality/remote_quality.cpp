/*
 * Runs the remote quality rounds. runRound reads the scores and asks for the counters of unscored
 * participants only. finishRound passes the participants present now to estimateRound, keeps the
 * new state, and schedules the next round kQualitySampleMs later. A shared round counter lets a
 * late answer find out that it belongs to an old round.
 */
#include "room/quality/remote_quality.h"

#include "common/required.h"
#include "common/timer.h"
#include "room/quality/quality_constants.h"

namespace vl::room {

// round_ is shared so that a pending read can hold it weakly and notice when this object is gone.
RemoteQuality::RemoteQuality(ReceiverStatsSource* source, TimerFactory* timers)
    : source_(required(source, "RemoteQuality", "a statistics source")),
      timer_(required(timers, "RemoteQuality", "timers").create([this] { runRound(); })),
      round_(std::make_shared<quint64>(0)) {}

RemoteQuality::~RemoteQuality() = default;

void RemoteQuality::start() {
    // A second start() is ignored, so it cannot begin a parallel series of rounds.
    if (running_) return;
    running_ = true;
    runRound();
}

void RemoteQuality::stop() {
    running_ = false;
    // Bumping the number makes an answer already in flight fail its round check.
    ++*round_;
    timer_->stop();
}

std::optional<NetLevel> RemoteQuality::levelOf(const QString& identity) const {
    const auto it = state_.levels.find(identity);
    if (it == state_.levels.end()) return std::nullopt;
    return it->second;
}

void RemoteQuality::runRound() {
    const quint64 round = ++*round_;
    QStringList unscored;
    for (const RemoteScore& p : source_.remoteScores())
        if (!levelFromServer(p.server)) unscored << p.identity;
    // When everyone is scored, the round finishes at once, with no read.
    if (unscored.isEmpty()) {
        finishRound({});
        return;
    }
    // After destruction the weak pointer fails to lock, so the callback returns before touching
    // this.
    std::weak_ptr<quint64> current = round_;
    source_.readReceiverStats(unscored, [this, current, round](std::map<QString, std::vector<TrackCounters>> stats) {
        const auto alive = current.lock();
        if (!alive || *alive != round) return;  // stopped, restarted or destroyed meanwhile
        finishRound(std::move(stats));
    });
}

void RemoteQuality::finishRound(std::map<QString, std::vector<TrackCounters>> stats) {
    // The participants as they are now: those who left during the read are dropped, and a score
    // that arrived meanwhile wins over the counters.
    std::vector<RemoteCounters> present;
    for (const RemoteScore& p : source_.remoteScores()) {
        RemoteCounters c{p.identity, p.server, {}};
        if (const auto it = stats.find(p.identity); it != stats.end()) c.tracks = std::move(it->second);
        present.push_back(std::move(c));
    }
    LossEstimateStep step = estimateRound(state_, present);
    state_ = std::move(step.next);
    // The next round is timed from this finish, so a slow read delays it instead of overlapping
    // it; after stop() nothing is scheduled.
    if (running_) timer_->start(kQualitySampleMs);
    if (step.changed && onChanged_) onChanged_();
}

} // namespace vl::room
