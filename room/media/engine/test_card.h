#pragma once
// The synthetic camera picture of one participant: a background colour of its own (from the
// identity), the person's initials, and a bar moving along the bottom so that motion shows.
//
// The card is drawn once per size; each frame copies it into a new video frame and fills the bar,
// which keeps a frame down to one copy and a few row fills.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace vl::room {

class TestCard {
public:
    TestCard(const QString& identity, const QString& name);

    void setName(const QString& name);
    // A frame at `size` (kept within the frame bounds, even sides), the bar where it is at `nowMs`.
    QVideoFrame frame(QSize size, qint64 nowMs);
    // The card without its bar at a frame size.
    const QImage& card(QSize frameSize);

    static QColor colourFor(const QString& identity);
    // The frame size for a requested size.
    static QSize frameSize(QSize requested);
    // Where the bar is at `nowMs`, in a frame of `size` (it crosses the frame in 3 s).
    static QRect barRect(QSize size, qint64 nowMs);

private:
    QString identity_;
    QString initials_;
    QColor background_;
    QImage card_;
    QVideoFrameFormat format_;
};

} // namespace vl::room
