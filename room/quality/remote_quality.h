#pragma once
// The quality of every remote participant, kept up to date for the room: every 2 s (counted from
// the end of the previous round, so rounds never overlap) the participants and their server
// scores are read, the received-track counters of those the server has not scored are asked for,
// and a round of the loss estimate runs. The estimates are published only when they changed.
#include "room/quality/loss_estimate.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vl {
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

struct RemoteScore {
    QString identity;
    ServerQuality server = ServerQuality::Unknown;
};

// What the media room offers this estimate.
class ReceiverStatsSource {
public:
    virtual ~ReceiverStatsSource() = default;
    // The remote participants present now, with the server's score of each.
    virtual std::vector<RemoteScore> remoteScores() const = 0;
    // Reads the receiver statistics of every received track of the named participants and
    // answers once, as a map identity → tracks (a participant without tracks may be absent).
    virtual void readReceiverStats(const QStringList& identities,
                                   std::function<void(std::map<QString, std::vector<TrackCounters>>)> done) = 0;
};

class RemoteQuality {
public:
    RemoteQuality(ReceiverStatsSource* source, TimerFactory* timers);
    ~RemoteQuality();
    RemoteQuality(const RemoteQuality&) = delete;
    RemoteQuality& operator=(const RemoteQuality&) = delete;

    // Starts the rounds (the first one at once); stop() ends them and ignores a read in flight.
    void start();
    void stop();

    // identity → level; a participant without an entry has none.
    const std::map<QString, NetLevel>& levels() const { return state_.levels; }
    std::optional<NetLevel> levelOf(const QString& identity) const;
    void setOnChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }

private:
    void runRound();
    void finishRound(std::map<QString, std::vector<TrackCounters>> stats);

    ReceiverStatsSource& source_;
    std::unique_ptr<Timer> timer_;
    LossEstimateState state_;
    std::function<void()> onChanged_;
    std::shared_ptr<quint64> round_;  // the current round's number; reads of other rounds are dropped
    bool running_ = false;
};

} // namespace vl::room
