/*
 * Tests zoom, visible area, page view and stage frame conversions. Cases cover half rounding, the
 * zoom ceiling, the reserved zero zoom, non-finite inputs and out-of-range wire values.
 */
#include "board/proto/view_units.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::board::proto {
namespace {

constexpr double kViewNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ViewUnits, ZoomPerMilleWithItsCeiling) {
    struct Case { double zoom; std::optional<std::uint32_t> wire; };
    const Case cases[] = {
        {1, 1000u},    {1.5, 1500u},  {2.0625, 2063u}, {4, 4000u},   {4.0001, 4000u}, {100, 4000u},
        {0.0001, 1u},  // never 0, which would mean "no view"
        {0, std::nullopt}, {-1, std::nullopt}, {kViewNaN, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(zoomToWire(c.zoom), c.wire) << c.zoom;

    EXPECT_EQ(zoomFromWire(0), std::nullopt);
    EXPECT_EQ(zoomFromWire(2500), 2.5);
    EXPECT_EQ(zoomFromWire(4001), 4.0);
    // The largest uint32 is clamped to 4000 before dividing, so it reads as 4.0.
    EXPECT_EQ(zoomFromWire(0xFFFFFFFFu), 4.0);
}

TEST(ViewUnits, VisibleAreaIsAlwaysSixteenByNine) {
    EXPECT_EQ(visibleArea(1000), QSizeF(1600, 900));
    EXPECT_EQ(visibleArea(2000), QSizeF(800, 450));
    EXPECT_EQ(visibleArea(4000), QSizeF(400, 225));
    // 9000 is read as 4000, giving 1600/4 x 900/4.
    EXPECT_EQ(visibleArea(9000), QSizeF(400, 225));  // capped at the ceiling
    EXPECT_TRUE(visibleArea(0).isEmpty());
}

TEST(ViewUnits, PageViewRoundTrip) {
    // 12.34 scales to 123.4 and rounds to 123. 5.06 scales to 50.6 and rounds to 51. Reading back
    // gives 12.3 and 5.1, so anything below a tenth is lost.
    const auto wire = pageViewToWire({12.34, 5.06, 2});
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->x(), 123);
    EXPECT_EQ(wire->y(), 51);
    EXPECT_EQ(wire->zoom(), 2000u);
    const auto back = pageViewFromWire(*wire);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->x, 12.3);
    EXPECT_DOUBLE_EQ(back->y, 5.1);
    EXPECT_DOUBLE_EQ(back->zoom, 2.0);

    // One non-finite coordinate is enough to produce nullopt.
    EXPECT_EQ(pageViewToWire({kViewNaN, 0, 1}), std::nullopt);
    // A default message has zoom 0, the reserved no-view value.
    pb::PageView none;  // zoom 0: fit the page
    EXPECT_EQ(pageViewFromWire(none), std::nullopt);
}

TEST(ViewUnits, StageFramesInTenThousandths) {
    struct Case { double fraction; std::optional<std::uint32_t> wire; };
    const Case cases[] = {
        {0, 0u}, {0.5, 5000u}, {1, 10000u}, {0.12345, 1235u}, {-0.2, 0u}, {1.7, 10000u}, {kViewNaN, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(stageToWire(c.fraction), c.wire) << c.fraction;
    EXPECT_DOUBLE_EQ(stageFromWire(2500), 0.25);
    EXPECT_DOUBLE_EQ(stageFromWire(20000), 1.0);
}

TEST(ViewUnits, StageFrameStaysInsideTheBoard) {
    // y 20000 clamps to 10000, which leaves no room for h, so h becomes 0. x 9000 leaves 1000 for
    // w.
    pb::StageFrame hostile;
    hostile.set_x(9000);
    hostile.set_y(20000);
    hostile.set_w(5000);
    hostile.set_h(5000);
    EXPECT_EQ(stageFrameRect(hostile), QRectF(0.9, 1.0, 0.1, 0.0));

    // Width 0.9 at x 0.25 would pass the right edge, so it is trimmed to 0.75, i.e. 7500.
    const auto frame = stageFrameToWire(QRectF(0.25, 0.5, 0.9, 0.25), true);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x(), 2500u);
    EXPECT_EQ(frame->y(), 5000u);
    EXPECT_EQ(frame->w(), 7500u);
    EXPECT_EQ(frame->h(), 2500u);
    EXPECT_TRUE(frame->maximized());
    EXPECT_EQ(stageFrameToWire(QRectF(kViewNaN, 0, 1, 1), false), std::nullopt);
}

} // namespace
} // namespace vl::board::proto
