#pragma once
// The quality of remote participants, one round at a time: the server's score where it has one,
// else an estimate from the packet loss of the participant's received tracks since the previous
// round.
//
// Each received track keeps its own baseline (its counters at the previous round), so a replaced
// camera or a reconnection, which bring a new track, never subtract the old track's counts: a
// track seen for the first time only sets its baseline. A counter lower than its baseline (the
// platform started it again) adds nothing this round and becomes the new baseline. The sums of
// lost and received packets over the participant's tracks give the loss level; a round without
// packets keeps the previous level.
#include "room/quality/net_level.h"

#include <QString>
#include <map>
#include <vector>

namespace vl::room {

// Receiver statistics of one received track, as cumulative counters.
struct TrackCounters {
    QString trackId;
    quint64 packetsReceived = 0;
    // The platform's cumulative loss, which may dip (late packets) or be reported below zero.
    qint64 packetsLost = 0;
};

// One remote participant at a round: the server's score and, when the server has not scored
// it, the counters of each of its received tracks.
struct RemoteCounters {
    QString identity;
    ServerQuality server = ServerQuality::Unknown;
    std::vector<TrackCounters> tracks;
};

struct LossEstimateState {
    // identity → track id → the counters at the previous round (unscored participants only)
    std::map<QString, std::map<QString, TrackCounters>> baselines;
    // identity → level; a participant without an entry has none yet
    std::map<QString, NetLevel> levels;
};

struct LossEstimateStep {
    LossEstimateState next;
    bool changed = false;  // `levels` differ from the previous round's
};

// One round over the remote participants present now; those missing from `present` left and are
// dropped.
LossEstimateStep estimateRound(const LossEstimateState& previous, const std::vector<RemoteCounters>& present);

} // namespace vl::room
