/*
 * Checks TestCard's frame sizing, background colour, bar motion and once-per-size drawing. Pixels
 * are read back by wrapping a mapped frame's bytes in a QImage.
 */
#include "room/media/engine/test_card.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

QRgb pixel(QVideoFrame frame, QPoint at) {
    EXPECT_TRUE(frame.map(QVideoFrame::ReadOnly));
    // The QImage wraps the mapped bytes without owning them, so the pixel must be read before
    // unmap().
    const QImage image(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0),
                       QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat()));
    const QRgb rgb = image.pixel(at);
    frame.unmap();
    return rgb;
}

TEST(TestCard, FramesComeAtTheAskedSizeWithinBounds) {
    // The cases show an even-size round-down, a clamp to the largest size, and a raise to the
    // smallest size.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(320, 180), QSize(320, 180)},
        {QSize(321, 181), QSize(320, 180)},
        {QSize(4000, 3000), QSize(1280, 720)},
        {QSize(3, 2), QSize(16, 16)},
    };
    TestCard card("an", "Nguyễn Văn An");
    for (const auto& [asked, expected] : cases) {
        const QVideoFrame frame = card.frame(asked, 0);
        ASSERT_TRUE(frame.isValid());
        EXPECT_EQ(frame.size(), expected);
    }
}

TEST(TestCard, TheBackgroundIsTheIdentitysOwnAndTheBarMoves) {
    TestCard card("an", "Nguyễn Văn An");
    const QSize size(320, 180);
    const QVideoFrame first = card.frame(size, 500);
    // Point (2,2) is in the corner, clear of the centred circle and of the bar.
    EXPECT_EQ(pixel(first, QPoint(2, 2)), TestCard::colourFor("an").rgb());
    EXPECT_NE(TestCard::colourFor("an"), TestCard::colourFor("binh"));

    // Between 500 ms and 1500 ms the bar moves right. Its bottom edge stays on the frame's last
    // row.
    const QRect early = TestCard::barRect(size, 500);
    const QRect later = TestCard::barRect(size, 1'500);
    ASSERT_FALSE(early.isEmpty());
    EXPECT_GT(later.left(), early.left());
    EXPECT_EQ(early.bottom(), size.height() - 1);
    EXPECT_EQ(pixel(first, early.center()), QColor(Qt::white).rgb());
    // Where the bar was, the next frame shows the card again.
    const QVideoFrame second = card.frame(size, 1'500);
    // The bar is not kept in the cached card, so where it was drawn earlier the next frame shows
    // the background again.
    EXPECT_NE(pixel(second, early.center()), QColor(Qt::white).rgb());
}

TEST(TestCard, TheCardIsDrawnOncePerSize) {
    TestCard card("an", "Nguyễn Văn An");
    // The cache key stays the same across frames of one size, which shows no repaint. A new size
    // gives a new image.
    const qint64 key = card.card(QSize(320, 180)).cacheKey();
    card.frame(QSize(320, 180), 0);
    card.frame(QSize(320, 180), 67);
    EXPECT_EQ(card.card(QSize(320, 180)).cacheKey(), key);
    EXPECT_NE(card.card(QSize(160, 90)).cacheKey(), key);
}

} // namespace
} // namespace vl::room
