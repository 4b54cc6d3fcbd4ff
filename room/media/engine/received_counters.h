#pragma once
// The receive counters of one synthetic track, run forward through time under the network
// conditions of its sender: of the packets sent at the track's rate, `loss` are lost and the
// rest received. Counts are totals since the track was first received, so they only grow.
#include "room/media/engine/media_sim_message.h"
#include "room/media/receiver_stats.h"

#include <QSize>

namespace vl::room {

class ReceivedCounters {
public:
    ReceivedCounters(TrackSource source, qint64 nowMs);

    // Counts the time since the last call under `net`, with packets flowing or not.
    void advance(qint64 nowMs, bool flowing, const NetConditions& net);
    // The totals up to the last advance.
    ReceiverStats stats(const QString& trackSid, const NetConditions& net, QSize frameSize) const;

private:
    TrackSource source_;
    qint64 lastMs_;
    qint64 lastPacketMs_ = 0;
    double received_ = 0;
    double lost_ = 0;
    double frames_ = 0;
    double framesDropped_ = 0;
};

} // namespace vl::room
