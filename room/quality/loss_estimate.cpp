#include "room/quality/loss_estimate.h"

namespace vl::room {
namespace {

struct Sums {
    quint64 lost = 0;
    quint64 received = 0;
};

// What a counter added since its baseline; a counter that went down adds nothing.
quint64 increase(qint64 now, qint64 before) { return now > before ? quint64(now - before) : 0; }

} // namespace

LossEstimateStep estimateRound(const LossEstimateState& previous, const std::vector<RemoteCounters>& present) {
    LossEstimateStep step;
    for (const RemoteCounters& p : present) {
        const auto kept = previous.levels.find(p.identity);
        std::optional<NetLevel> level;
        if (kept != previous.levels.end()) level = kept->second;

        if (const auto scored = levelFromServer(p.server)) {
            // The server's score wins; its tracks are not sampled, so no baseline is kept.
            level = scored;
        } else {
            const auto oldIt = previous.baselines.find(p.identity);
            const std::map<QString, TrackCounters> none;
            const std::map<QString, TrackCounters>& old = oldIt != previous.baselines.end() ? oldIt->second : none;
            std::map<QString, TrackCounters>& fresh = step.next.baselines[p.identity];
            Sums sums;
            for (const TrackCounters& track : p.tracks) {
                const auto before = old.find(track.trackId);
                if (before != old.end()) {
                    sums.lost += increase(track.packetsLost, before->second.packetsLost);
                    sums.received += increase(qint64(track.packetsReceived), qint64(before->second.packetsReceived));
                }
                fresh[track.trackId] = track;  // tracks no longer received are forgotten
            }
            if (const auto estimate = lossLevel(sums.lost, sums.received)) level = estimate;
        }
        if (level) step.next.levels[p.identity] = *level;
    }
    step.changed = step.next.levels != previous.levels;
    return step;
}

} // namespace vl::room
