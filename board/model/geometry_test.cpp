/*
 * Unit tests that pin geometry results to worked numbers: padded bounds, point hit tests, eraser
 * edge bands, z-order picking, separating-axis overlap, rubber-band selection, selection frames,
 * group expansion and snap-target ranking. Objects come from two helpers, one built from flat
 * points and one from a box. Hit and edge tests run with the default tolerance of 6.
 */
#include "board/model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vl::board {
namespace {

// Point-based object with a fixed id and z key; a null size exercises the default width of 4.
BObject make(ObjectType type, std::vector<double> points, std::optional<double> size = {})
{
    BObject o;
    o.id = QStringLiteral("o");
    o.type = type;
    o.zKey = QStringLiteral("k");
    o.props.points = std::move(points);
    o.props.size = size;
    return o;
}

// A rotation of 0 leaves the property unset, as for an unrotated object.
BObject boxed(ObjectType type, Box box, int rotation = 0, double size = 4)
{
    BObject o = make(type, {}, size);
    o.props.box = box;
    if (rotation)
        o.props.rotation = rotation;
    return o;
}

TEST(Geometry, Bounds)
{
    // Half the width plus 2 on each side.
    EXPECT_EQ(boundsOf(make(ObjectType::Stroke, {10, 10, 20, 30}, 8)), (Rect{4, 4, 26, 36}));
    EXPECT_EQ(boundsOf(make(ObjectType::Stroke, {10, 10}, std::nullopt)), (Rect{6, 6, 14, 14})) << "default 4";
    // Width 18 gives margin 9 + 2 = 11, turning 10 into −1 and 21.
    EXPECT_EQ(boundsOf(make(ObjectType::Highlight, {10, 10}, 2)), (Rect{-1, -1, 21, 21})) << "highlights are 18";
    EXPECT_EQ(boundsOf(boxed(ObjectType::Rect, {0, 0, 10, 20}, 0, 4)), (Rect{-4, -4, 14, 24}));
    // A rect given by two corners.
    EXPECT_EQ(boundsOf(make(ObjectType::Ellipse, {10, 20, 0, 0}, 4)), (Rect{-4, -4, 14, 24}));

    // A square turned by 45° about its centre.
    const Rect turned = boundsOf(boxed(ObjectType::Rect, {0, 0, 10, 10}, 4500, 4));
    // A 45° square of side 10 reaches 5√2 from its centre on each axis, plus margin 4.
    const double half = 5 * std::sqrt(2.0);
    EXPECT_NEAR(turned.x0, 5 - half - 4, 1e-9);
    EXPECT_NEAR(turned.x1, 5 + half + 4, 1e-9);

    // Text: its estimated box, without the stroke margin.
    BObject text = make(ObjectType::Text, {100, 100});
    text.props.text = QStringLiteral("ab");
    text.props.fontSize = 30;
    EXPECT_EQ(boundsOf(text), rectOf(estimatedTextBox(text.props)));
}

TEST(Geometry, HitTests)
{
    struct Case {
        const char* name;
        BObject object;
        Point p;
        bool hit;
    };
    const Case cases[] = {
        {"near a stroke", make(ObjectType::Stroke, {0, 0, 100, 0}, 4), {50, 8}, true},
        {"beyond tolerance", make(ObjectType::Stroke, {0, 0, 100, 0}, 4), {50, 8.1}, false},
        {"single point", make(ObjectType::Stroke, {10, 10}, 2), {10, 17}, true},
        {"line end cap", make(ObjectType::Line, {0, 0, 100, 0}, 2), {106, 0}, true},
        {"inside polygon", make(ObjectType::Polygon, {0, 0, 100, 0, 50, 100}, 2), {50, 40}, true},
        {"near closing edge", make(ObjectType::Polygon, {0, 0, 100, 0, 50, 100}, 2), {20, 45}, true},
        {"outside polygon", make(ObjectType::Polygon, {0, 0, 100, 0, 50, 100}, 2), {95, 60}, false},
        {"degenerate polygon", make(ObjectType::Polygon, {0, 0, 0, 0, 0, 0}, 2), {50, 50}, false},
        {"degenerate polygon near", make(ObjectType::Polygon, {0, 0, 0, 0, 0, 0}, 2), {3, 3}, true},
        {"inside rect", boxed(ObjectType::Rect, {0, 0, 100, 50}), {50, 25}, true},
        {"rect margin", boxed(ObjectType::Rect, {0, 0, 100, 50}), {103.9, 25}, true},
        {"outside rect", boxed(ObjectType::Rect, {0, 0, 100, 50}), {104.1, 25}, false},
        {"rotated rect corner gone", boxed(ObjectType::Rect, {0, 0, 100, 100}, 4500), {2, 2}, false},
        {"rotated rect tip", boxed(ObjectType::Rect, {0, 0, 100, 100}, 4500), {50, -19}, true},
        {"image", boxed(ObjectType::Image, {0, 0, 10, 10}), {5, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitTest(c.object, c.p), c.hit) << c.name;
}

TEST(Geometry, EdgeHits)
{
    struct Case {
        const char* name;
        BObject object;
        Point p;
        bool hit;
    };
    const BObject rect = boxed(ObjectType::Rect, {0, 0, 100, 60}, 0, 4);
    const BObject ellipse = boxed(ObjectType::Ellipse, {0, 0, 100, 60}, 0, 4);
    // r = 2 + 6 = 8 with semi-axes 50 and 30, so the rect band spans |v| 22..38: y 8 hits, 8.1 and
    // −9 miss. The ellipse box corner has k ≈ 1.34, about 10 from the rim. The flat ellipse
    // becomes its axis segment, 3 away.
    const Case cases[] = {
        {"rect centre is hollow", rect, {50, 30}, false},
        {"rect edge", rect, {50, 5}, true},
        {"rect just inside the band", rect, {50, 8}, true},
        {"rect inside the band's reach", rect, {50, 8.1}, false},
        {"rect outside", rect, {50, -9}, false},
        {"ellipse centre", ellipse, {50, 30}, false},
        {"ellipse rim", ellipse, {100, 30}, true},
        {"ellipse top", ellipse, {50, -7}, true},
        {"ellipse corner of the box", ellipse, {2, 2}, false},
        {"stroke never edge-hit", make(ObjectType::Stroke, {0, 0, 1, 1}), {0, 0}, false},
        {"flat ellipse", boxed(ObjectType::Ellipse, {0, 0, 100, 0}), {50, 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edgeHit(c.object, c.p), c.hit) << c.name;
}

TEST(Geometry, TopObjectIsTheLastHit)
{
    BObject below = boxed(ObjectType::Rect, {0, 0, 100, 100});
    below.id = QStringLiteral("below");
    BObject above = boxed(ObjectType::Image, {50, 50, 100, 100});
    above.id = QStringLiteral("above");
    const std::vector<const BObject*> z = {&below, &above};
    // Both shapes contain (75, 75), and the image, later in z order, wins.
    EXPECT_EQ(topObjectAt(z, {75, 75})->id, QStringLiteral("above"));
    EXPECT_EQ(topObjectAt(z, {10, 10})->id, QStringLiteral("below"));
    EXPECT_EQ(topObjectAt(z, {500, 500}), nullptr);
}

TEST(Geometry, SeparatingAxes)
{
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto diamond = [](double cx) {
        return std::vector<Point>{{cx, -5}, {cx + 5, 0}, {cx, 5}, {cx - 5, 0}};
    };
    EXPECT_TRUE(convexOverlap(square, diamond(12)));
    // diamond(15)'s left vertex lies on the square's edge x = 10; at 15.1 a gap of 0.1 separates
    // them on the x axis.
    EXPECT_TRUE(convexOverlap(square, diamond(15))) << "touching counts";
    EXPECT_FALSE(convexOverlap(square, diamond(15.1)));
    // The diamond's own axes separate a box near its corner.
    EXPECT_FALSE(convexOverlap({{3, 3}, {5, 3}, {5, 5}, {3, 5}}, diamond(0)));
    EXPECT_FALSE(convexOverlap({}, square));
}

TEST(Geometry, TouchesSelectionRect)
{
    const Rect sel{40, 40, 60, 60};
    struct Case {
        const char* name;
        BObject object;
        bool touches;
    };
    // The L-shaped stroke's bounds cover the selection, but neither segment crosses it. The
    // rotated square centred at 71.5 has padded bounds reaching 55.4, yet its edge x + y ≈ 128.9
    // stays beyond the corner's 120. The polygon's closing diagonal crosses the selection.
    const Case cases[] = {
        {"path crossing", make(ObjectType::Stroke, {0, 50, 100, 50}, 2), true},
        {"path bounds only", make(ObjectType::Stroke, {0, 0, 100, 0, 100, 100}, 2), false},
        {"single point inside", make(ObjectType::Stroke, {50, 50}, 2), true},
        {"box inside bounds", boxed(ObjectType::Rect, {55, 55, 100, 100}), true},
        {"rotated frame off the corner", boxed(ObjectType::Rect, {61.5, 61.5, 20, 20}, 4500, 0), false},
        {"polygon closing edge", make(ObjectType::Polygon, {0, 0, 100, 0, 100, 100}, 2), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(touchesRect(c.object, sel), c.touches) << c.name;
}

TEST(Geometry, SelectionFrame)
{
    const BObject turned = boxed(ObjectType::Rect, {0, 0, 10, 10}, 3000);
    const auto single = selectionFrame({&turned});
    ASSERT_TRUE(single);
    // 3000 hundredths of a degree is 30°.
    EXPECT_DOUBLE_EQ(single->angle, 30 * M_PI / 180);
    EXPECT_EQ(single->box, (Box{0, 0, 10, 10}));

    const BObject stroke = make(ObjectType::Stroke, {100, 100, 120, 110}, 4);
    const auto both = selectionFrame({&turned, &stroke});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->angle, 0);
    const Rect aabb = frameOf(turned)->aabb();
    EXPECT_DOUBLE_EQ(both->box.x, aabb.x0);
    // The stroke's right bound is 120 plus half width 2 plus margin 2.
    EXPECT_DOUBLE_EQ(both->box.x + both->box.w, 124);
    EXPECT_FALSE(selectionFrame({}));
}

TEST(Geometry, GroupsExpandInZOrder)
{
    BObject a = make(ObjectType::Stroke, {0, 0});
    a.id = QStringLiteral("a");
    a.groupId = QStringLiteral("g");
    BObject b = a;
    b.id = QStringLiteral("b");
    b.groupId.clear();
    BObject c = a;
    c.id = QStringLiteral("c");
    const std::vector<const BObject*> z = {&a, &b, &c};
    // Choosing c pulls in a through group g, but not ungrouped b; the unknown id zz is dropped.
    EXPECT_EQ(expandGroups({QStringLiteral("c")}, z), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(expandGroups({QStringLiteral("b"), QStringLiteral("zz")}, z), QStringList{QStringLiteral("b")});
}

TEST(Geometry, SnapTargetsNearestVisibleUnselected)
{
    std::vector<BObject> objects;
    // Width-4 images 10 apart, padded by 4. Only o1..o240 have bounds starting at x ≤ 2400, so 240
    // candidates are capped to 200, giving 600 xs.
    for (int i = 0; i < 250; ++i) {
        BObject o = boxed(ObjectType::Image, {double(i * 10), 0, 4, 4});
        o.id = QStringLiteral("o%1").arg(i);
        objects.push_back(o);
    }
    std::vector<const BObject*> all;
    for (const BObject& o : objects)
        all.push_back(&o);
    const SnapTargets targets = snapTargets(all, {QStringLiteral("o0")}, Rect{0, 0, 4, 4}, Rect{0, 0, 2400, 900});
    EXPECT_EQ(targets.xs.size(), 3u * SNAP_OBJECTS_MAX);
    EXPECT_EQ(targets.xs[0], 10 - 4) << "nearest first: o1's left bound";
    EXPECT_EQ(targets.ys.size(), targets.xs.size());

    // Every bound lies within y −4..8, outside the visible area, so nothing remains.
    const SnapTargets hidden = snapTargets(all, {}, Rect{0, 0, 4, 4}, Rect{1000, 500, 1100, 600});
    EXPECT_TRUE(hidden.xs.empty());
}

} // namespace
} // namespace vl::board
