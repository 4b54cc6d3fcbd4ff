/*
 * Accumulates fractional packet and frame totals for one track between calls to advance. Stats
 * round these totals down to whole counts when read. In each interval, loss splits the sent
 * packets, and for video the frames, between received and lost. Audio is identified by the
 * microphone source and counts no frames.
 */
#include "room/media/engine/received_counters.h"

#include "room/media/engine/synthetic_constants.h"

#include <cmath>

namespace vl::room {
namespace {

// Whole packets so far; the tiny margin keeps 27.999999… (sums of rates × seconds) from losing one.
qint64 whole(double count) { return qint64(std::floor(count + 1e-6)); }

} // namespace

ReceivedCounters::ReceivedCounters(TrackSource source, qint64 nowMs) : source_(source), lastMs_(nowMs) {}

void ReceivedCounters::advance(qint64 nowMs, bool flowing, const NetConditions& net) {
    const qint64 elapsed = nowMs - lastMs_;
    lastMs_ = nowMs;
    // The clock still moves on when nothing flows or time did not advance, so a paused interval is
    // never counted later.
    if (!flowing || elapsed <= 0) return;
    const double seconds = double(elapsed) / 1000.0;
    const bool audio = source_ == TrackSource::Microphone;
    const double sent = (audio ? kAudioPacketsPerSecond : kVideoPacketsPerSecond) * seconds;
    received_ += sent * (1 - net.loss);
    lost_ += sent * net.loss;
    if (!audio) {
        frames_ += kVideoFramesPerSecond * seconds * (1 - net.loss);
        framesDropped_ += kVideoFramesPerSecond * seconds * net.loss;
    }
    // Total loss leaves the last-packet time where it was.
    if (net.loss < 1) lastPacketMs_ = nowMs;
}

ReceiverStats ReceivedCounters::stats(const QString& trackSid, const NetConditions& net, QSize frameSize) const {
    ReceiverStats s;
    s.trackSid = trackSid;
    s.source = source_;
    s.packetsReceived = whole(received_);
    s.packetsLost = whole(lost_);
    const bool audio = source_ == TrackSource::Microphone;
    // Bytes come from whole received packets times a fixed packet size, so they grow in packet
    // steps.
    s.bytesReceived = s.packetsReceived * (audio ? kAudioPacketBytes : kVideoPacketBytes);
    s.jitterSeconds = net.jitterMs / 1000.0;
    if (!audio) {
        s.framesDecoded = whole(frames_);
        s.framesDropped = whole(framesDropped_);
        // The frame size is reported only once a frame has been decoded.
        if (s.framesDecoded > 0) {
            s.frameWidth = frameSize.width();
            s.frameHeight = frameSize.height();
        }
    }
    s.lastPacketReceivedMs = lastPacketMs_;
    s.timestampMs = lastMs_;
    return s;
}

} // namespace vl::room
