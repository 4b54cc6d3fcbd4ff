#pragma once
// One synthetic video track's outputs: the sinks showing it with the size each is drawn at, and
// its test card. A frame is drawn at the largest visible sink's size and handed to every visible
// sink; a sink that was destroyed is forgotten.
#include "room/media/engine/test_card.h"

#include <QPointer>
#include <QSize>
#include <QVideoSink>
#include <vector>

namespace vl::room {

class VideoFeed {
public:
    VideoFeed(const QString& identity, const QString& name) : card_(identity, name) {}

    void setName(const QString& name) { card_.setName(name); }
    // Each returns whether the demand moved since the last of these calls.
    bool attach(QVideoSink* sink, QSize size);
    bool detach(QVideoSink* sink);
    bool prune();

    // The largest size a visible sink is drawn at; empty when none is visible.
    QSize demand() const;
    bool hasVisibleSink() const { return !demand().isEmpty(); }
    void deliver(qint64 nowMs);
    // Frames handed out so far (one per delivery, whatever the number of sinks).
    qint64 framesDelivered() const { return frames_; }

private:
    bool demandMoved();

    struct Output {
        QPointer<QVideoSink> sink;
        QSize size;
    };
    TestCard card_;
    std::vector<Output> outputs_;
    qint64 frames_ = 0;
    QSize reported_;
};

} // namespace vl::room
