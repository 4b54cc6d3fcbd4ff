/*
 * Makes a participant's synthetic camera frames. card() paints the background, a darker circle and
 * the initials once for each frame size and keeps that image. frame() clamps the requested size,
 * copies the kept image into a newly mapped QVideoFrame, and then paints the moving white bar
 * straight into the frame's bytes. colourFor hashes the identity so that the same identity gets
 * the same hue in every process. setName drops the kept image only when the initials change, so
 * the next frame repaints it.
 */
#include "room/media/engine/test_card.h"

#include "common/person_names.h"
#include "room/media/engine/synthetic_constants.h"

#include <QCryptographicHash>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vl::room {
namespace {

// The time the bar takes to cross the frame once.
constexpr qint64 kBarCrossMs = 3'000;
// Frames hold the card's own pixels (QImage's RGB32), so a frame is a plain copy of the card.
QVideoFrameFormat::PixelFormat framePixelFormat() {
    static const QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_RGB32);
    return format;
}

} // namespace

TestCard::TestCard(const QString& identity, const QString& name)
    : identity_(identity), initials_(nameInitials(name)), background_(colourFor(identity)) {}

void TestCard::setName(const QString& name) {
    const QString initials = nameInitials(name);
    if (initials == initials_) return;
    initials_ = initials;
    card_ = QImage();
}

QColor TestCard::colourFor(const QString& identity) {
    // A stable hue per identity (not qHash: that is seeded per process).
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Md5);
    // The first two digest bytes make a 16-bit number, and taking it modulo 360 gives a hue from 0
    // to 359. For example, bytes 0x01 and 0x02 give 258, which is hue 258.
    const int hue = int((quint8(digest[0]) << 8 | quint8(digest[1])) % 360);
    return QColor::fromHsv(hue, 110, 150);
}

QSize TestCard::frameSize(QSize requested) {
    // Each side is clamped into the frame bounds, then its lowest bit is cleared so both sides are
    // even. For example, 321×181 becomes 320×180, and the tests expect 4000×3000 to become
    // 1280×720 and 3×2 to become 16×16.
    int w = std::clamp(requested.width(), kMinFrameSide, kMaxFrameWidth);
    int h = std::clamp(requested.height(), kMinFrameSide, kMaxFrameHeight);
    return QSize(w & ~1, h & ~1);
}

QRect TestCard::barRect(QSize size, qint64 nowMs) {
    const int barWidth = std::max(2, size.width() / 24);
    const int barHeight = std::max(2, size.height() / 10);
    // Adding the period before the second modulo keeps the phase within [0, 3000) even when nowMs
    // is negative.
    const qint64 phase = ((nowMs % kBarCrossMs) + kBarCrossMs) % kBarCrossMs;
    const int travel = size.width() + barWidth;
    // The bar travels width + barWidth, so at phase 0 it sits fully off the left edge. For 320×180
    // the bar is 13×18, travel is 333, and at phase 1500 x = 1500·333/3000 − 13 = 153.
    const int x = int(phase * travel / kBarCrossMs) - barWidth;
    // Clipping to the frame keeps frame() from filling pixels outside the row while the bar is
    // entering.
    return QRect(x, size.height() - barHeight, barWidth, barHeight).intersected(QRect(QPoint(0, 0), size));
}

const QImage& TestCard::card(QSize frameSize) {
    // After setName, card_ is a null image whose empty size never equals a clamped frame size, so
    // the card is redrawn.
    if (card_.size() == frameSize) return card_;
    card_ = QImage(frameSize, QImage::Format_RGB32);
    card_.fill(background_);
    QPainter p(&card_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int side = std::min(frameSize.width(), frameSize.height());
    // The circle's diameter is 11/20 of the shorter side: 99 px for a 180 px high frame.
    const QRect circle(QPoint(0, 0), QSize(side * 11 / 20, side * 11 / 20));
    QRect placed = circle;
    placed.moveCenter(QRect(QPoint(0, 0), frameSize).center());
    p.setPen(Qt::NoPen);
    p.setBrush(background_.darker(135));
    p.drawEllipse(placed);
    if (!initials_.isEmpty()) {
        QFont font;
        font.setPixelSize(std::max(6, side / 5));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(placed, Qt::AlignCenter, initials_);
    }
    p.end();
    // format_ changes only when the card is redrawn, so frame() must call card() before it builds
    // the frame from format_.
    format_ = QVideoFrameFormat(frameSize, framePixelFormat());
    return card_;
}

QVideoFrame TestCard::frame(QSize size, qint64 nowMs) {
    const QSize frameSize = TestCard::frameSize(size);
    const QImage& card = this->card(frameSize);
    QVideoFrame frame(format_);
    // If the frame cannot be mapped, a default-constructed, invalid frame is returned.
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    const int rowBytes = frameSize.width() * 4;
    // When the strides match, the whole image goes in one copy. Otherwise each row is copied at
    // width × 4 bytes, RGB32 being 4 bytes per pixel.
    if (stride == card.bytesPerLine()) {
        std::memcpy(bits, card.constBits(), size_t(card.sizeInBytes()));
    } else {
        for (int y = 0; y < frameSize.height(); ++y) std::memcpy(bits + y * stride, card.constScanLine(y), size_t(rowBytes));
    }
    const QRect bar = barRect(frameSize, nowMs);
    const quint32 colour = QColor(Qt::white).rgb();
    // The bar is written as 32-bit pixels into the frame alone, so the kept card never shows a
    // bar.
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        std::fill(row + bar.left(), row + bar.left() + bar.width(), colour);
    }
    frame.unmap();
    return frame;
}

} // namespace vl::room
