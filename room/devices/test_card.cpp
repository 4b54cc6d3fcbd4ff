/*
 * Builds a still test picture once in the constructor: seven vertical bars over the top two thirds
 * and an eight-step grey ramp below them. frame() makes each video frame by copying that picture
 * into a mapped frame and overwriting a band of rows whose position barTop derives from the frame
 * index. The frame format is fixed at construction from the image's own format.
 */
#include "room/devices/test_card.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>

namespace vl::room {
namespace {

constexpr QSize kMaxSize{1920, 1080};
constexpr QRgb kBarColour = 0xFFF4F4F4;
// The bar crosses the picture in this many frames (three seconds at 30 frames a second).
constexpr int kSweepFrames = 90;

} // namespace

TestCard::TestCard(QSize size) {
    // An empty size falls back to 640 × 360, and boundedTo clips each dimension on its own, so
    // 3840 × 720 becomes 1920 × 720.
    if (size.isEmpty()) size = QSize(640, 360);
    size = size.boundedTo(kMaxSize);
    card_ = QImage(size, QImage::Format_RGB32);
    card_.fill(QColor(0x1f, 0x23, 0x2b));
    QPainter p(&card_);
    static constexpr std::array<QRgb, 7> kBars{0xFFC0C0C0, 0xFFC0C000, 0xFF00C0C0, 0xFF00C000,
                                               0xFFC000C0, 0xFFC00000, 0xFF0000C0};
    const int barsBottom = size.height() * 2 / 3;
    for (int i = 0; i < int(kBars.size()); ++i) {
        // Edges come from the bar index, not a fixed width, so rounding is spread out and the last
        // bar ends at the right edge: at 640 wide, bar 1 spans x 91 to 182.
        const int x0 = size.width() * i / int(kBars.size());
        const int x1 = size.width() * (i + 1) / int(kBars.size());
        p.fillRect(QRect(x0, 0, x1 - x0, barsBottom), QColor::fromRgb(kBars[i]));
    }
    // A grey ramp under the bars.
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        const int x0 = size.width() * i / steps;
        const int x1 = size.width() * (i + 1) / steps;
        // The grey runs from 0 on the first step to 255 on the last; step 3 gives 255 × 3 / 7 =
        // 109.
        const int g = 255 * i / (steps - 1);
        // The ramp is a sixth of the height tall: at 360 rows it covers rows 240 to 300, and the
        // rest keeps the fill colour.
        p.fillRect(QRect(x0, barsBottom, x1 - x0, size.height() / 6), QColor(g, g, g));
    }
    // The painter must be finished before card_ is copied into frames.
    p.end();
    // At 360 rows the bar is 15 rows tall.
    barHeight_ = std::max(1, size.height() / 24);
    format_ = QVideoFrameFormat(size, QVideoFrameFormat::pixelFormatFromImageFormat(card_.format()));
}

int TestCard::barTop(qint64 index) const {
    const int h = card_.height();
    // At 360 rows the bar moves 4 rows a frame and wraps after 90 frames (90 × 4 % 360 = 0); a
    // picture under 90 rows moves one row a frame and wraps after h frames.
    const qint64 step = std::max(1, h / kSweepFrames);
    return int((index * step) % h);
}

QVideoFrame TestCard::frame(qint64 index) const {
    QVideoFrame frame(format_);
    // If mapping fails, the frame is returned empty and unmapped.
    if (!frame.map(QVideoFrame::WriteOnly)) return frame;
    uchar* dst = frame.bits(0);
    const qsizetype dstStride = frame.bytesPerLine(0);
    const qsizetype srcStride = card_.bytesPerLine();
    const int h = card_.height();
    // Format_RGB32 uses four bytes a pixel, so this is the visible part of a row without padding.
    const qsizetype rowBytes = qsizetype(card_.width()) * 4;
    // Equal strides allow one copy of the whole image; otherwise each row is copied separately
    // because the frame's padding differs.
    if (dstStride == srcStride) {
        std::memcpy(dst, card_.constBits(), size_t(srcStride) * size_t(h));
    } else {
        for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstStride, card_.constScanLine(y), size_t(rowBytes));
    }
    const int top = barTop(index);
    // The band is cut at the bottom, not wrapped: at 360 rows, top 352 and height 15 paint only 8
    // rows.
    const int bottom = std::min(h, top + barHeight_);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dst + y * dstStride);
        std::fill(row, row + card_.width(), kBarColour);
    }
    frame.unmap();
    return frame;
}

} // namespace vl::room
