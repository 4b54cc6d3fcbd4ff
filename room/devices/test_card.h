#pragma once
// The synthetic camera's picture: colour bars drawn once at the preview's size, and a light bar
// that moves down a little every frame, so a running preview is plainly alive. Making a frame
// copies the card and paints the bar's rows; nothing is drawn again.
#include <QImage>
#include <QSize>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace vl::room {

class TestCard {
public:
    // An empty size gives the preview size; sizes are capped at 1920 × 1080.
    explicit TestCard(QSize size);

    QSize size() const { return card_.size(); }
    // Frame `index` of the moving picture.
    QVideoFrame frame(qint64 index) const;
    // The first row of the moving bar in frame `index`, and its height in rows.
    int barTop(qint64 index) const;
    int barHeight() const { return barHeight_; }
    // The card itself, without the bar.
    const QImage& card() const { return card_; }

private:
    QImage card_;
    QVideoFrameFormat format_;
    int barHeight_ = 1;
};

} // namespace vl::room
