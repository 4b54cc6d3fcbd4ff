#pragma once
// Statistics of received tracks, as the media client reports them. Plain values: the room's
// quality estimate compares consecutive samples of the same track, so the counters are totals
// since the receiver started.
#include "room/media/media_participant.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vl::room {

struct ReceiverStats {
    QString trackSid;
    TrackSource source = TrackSource::Camera;
    qint64 packetsReceived = 0;
    qint64 packetsLost = 0;
    qint64 bytesReceived = 0;
    // Inter-arrival jitter, in seconds.
    double jitterSeconds = 0;
    // The receiver's audio level, 0–1 (audio only).
    std::optional<double> audioLevel;
    // Video only: frames decoded and dropped, and the size of the last decoded frame.
    qint64 framesDecoded = 0;
    qint64 framesDropped = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    // When the last packet arrived and when the sample was taken, in monotonic milliseconds.
    qint64 lastPacketReceivedMs = 0;
    qint64 timestampMs = 0;

    bool operator==(const ReceiverStats&) const = default;
};

// The newest entry of a receiver's audio sources: the level carried by the latest packet.
struct AudioLevelSample {
    double level = 0;      // 0–1
    qint64 timestampMs = 0; // monotonic milliseconds of that packet

    bool operator==(const AudioLevelSample&) const = default;
};

} // namespace vl::room
