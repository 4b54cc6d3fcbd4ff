#pragma once
// The media room as the remote-quality estimate reads it: the remote participants with the
// server's score, and the counters of their received tracks.
#include "room/quality/remote_quality.h"

#include <functional>

namespace vl::room {

class MediaRoom;

ServerQuality serverQualityOf(int connectionQuality);

class RoomStatsSource final : public ReceiverStatsSource {
public:
    // `room` answers the media room in use now (none between rooms).
    explicit RoomStatsSource(std::function<MediaRoom*()> room) : room_(std::move(room)) {}

    std::vector<RemoteScore> remoteScores() const override;
    void readReceiverStats(const QStringList& identities,
                           std::function<void(std::map<QString, std::vector<TrackCounters>>)> done) override;

private:
    std::function<MediaRoom*()> room_;
};

} // namespace vl::room
