/*
 * Adapts the media room, fetched through a callback on every call, to the source the
 * remote-quality estimate reads. Remote scores are the server's connection quality turned into
 * ServerQuality; receiver stats are asked for per identity and handed over as one map when the
 * last answer arrives.
 */
#include "room/live/room_stats_source.h"

#include "room/media/media_room.h"

#include <memory>

namespace vl::room {

ServerQuality serverQualityOf(int connectionQuality) {
    // Unknown, and any value outside the enum, gives Unknown.
    switch (static_cast<ConnectionQuality>(connectionQuality)) {
    case ConnectionQuality::Excellent: return ServerQuality::Excellent;
    case ConnectionQuality::Good: return ServerQuality::Good;
    case ConnectionQuality::Poor: return ServerQuality::Poor;
    case ConnectionQuality::Lost: return ServerQuality::Lost;
    case ConnectionQuality::Unknown: break;
    }
    return ServerQuality::Unknown;
}

std::vector<RemoteScore> RoomStatsSource::remoteScores() const {
    std::vector<RemoteScore> scores;
    MediaRoom* room = room_ ? room_() : nullptr;
    if (!room) return scores;
    for (const RoomParticipant& p : room->remoteParticipants())
        scores.push_back({p.identity, serverQualityOf(static_cast<int>(p.quality))});
    return scores;
}

void RoomStatsSource::readReceiverStats(const QStringList& identities,
                                        std::function<void(std::map<QString, std::vector<TrackCounters>>)> done) {
    MediaRoom* room = room_ ? room_() : nullptr;
    if (!room || identities.isEmpty()) {
        // With no room or no identities, done runs at once with an empty map.
        done({});
        return;
    }
    // One answer per participant; the round ends with the last.
    struct Round {
        std::map<QString, std::vector<TrackCounters>> stats;
        qsizetype waiting = 0;
        std::function<void(std::map<QString, std::vector<TrackCounters>>)> done;
    };
    // Each callback holds a copy of the shared round, keeping it alive until the last answer.
    auto round = std::make_shared<Round>();
    round->waiting = identities.size();
    round->done = std::move(done);
    for (const QString& identity : identities) {
        room->readReceiverStats(identity, [round, identity](std::vector<ReceiverStats> stats) {
            // An entry is made even for an empty answer, so every identity asked for appears in
            // the map.
            std::vector<TrackCounters>& tracks = round->stats[identity];
            for (const ReceiverStats& s : stats)
                tracks.push_back({s.trackSid, quint64(std::max<qint64>(0, s.packetsReceived)), s.packetsLost});
            // done runs once, on the last answer; if an answer never comes, done is never called.
            if (--round->waiting == 0) round->done(std::move(round->stats));
        });
    }
}

} // namespace vl::room
