/*
 * Keeps the sinks of one feed with the size each is drawn at, derives the demand as the largest
 * visible size, and draws one frame per delivery at that size for all visible sinks. attach,
 * detach and prune each end in demandMoved, which compares the demand with the one last reported,
 * so a caller learns of each change once.
 */
#include "room/media/engine/video_feed.h"

#include <algorithm>

namespace vl::room {

bool VideoFeed::demandMoved() {
    const QSize now = demand();
    // Only the first call after a change returns true; a second call with the same demand gives
    // false.
    if (now == reported_) return false;
    reported_ = now;
    return true;
}

bool VideoFeed::attach(QVideoSink* sink, QSize size) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.sink == sink; });
    // A sink already attached keeps its single entry and only takes the new size.
    if (it == outputs_.end())
        outputs_.push_back(Output{sink, size});
    else
        it->size = size;
    return demandMoved();
}

bool VideoFeed::detach(QVideoSink* sink) {
    // Detaching a sink that was never attached removes nothing, but the result still reflects any
    // demand change since the last report.
    outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.sink == sink; }),
                   outputs_.end());
    return demandMoved();
}

bool VideoFeed::prune() {
    outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(), [](const Output& o) { return o.sink.isNull(); }),
                   outputs_.end());
    return demandMoved();
}

QSize VideoFeed::demand() const {
    QSize largest;
    for (const Output& o : outputs_) {
        // Destroyed sinks and sinks with an empty size count as hidden and never drive the demand.
        if (o.sink.isNull() || o.size.isEmpty()) continue;
        // Areas are compared in 64 bits: 640×360 (230,400) beats 320×240 (76,800), and an equal
        // area keeps the sink found first.
        if (largest.isEmpty() || qint64(o.size.width()) * o.size.height() > qint64(largest.width()) * largest.height())
            largest = o.size;
    }
    return largest;
}

void VideoFeed::deliver(qint64 nowMs) {
    const QSize size = demand();
    // With no visible sink nothing is drawn and the frame count stays put.
    if (size.isEmpty()) return;
    const QVideoFrame frame = card_.frame(size, nowMs);
    if (!frame.isValid()) return;
    ++frames_;
    // A sink may be destroyed by what another sink's frame triggers: walk a copy.
    const std::vector<Output> outputs = outputs_;
    for (const Output& o : outputs)
        if (!o.sink.isNull() && !o.size.isEmpty()) o.sink->setVideoFrame(frame);
}

} // namespace vl::room
