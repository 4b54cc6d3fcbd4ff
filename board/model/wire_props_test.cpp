/*
 * Exercises the wire conversion of props and objects with hand-built messages and props. Covers
 * presence rules, rounding examples, which runs are kept, the explicit fields of the text-wire
 * form and the size guard's three outcomes.
 */
#include "board/model/wire_props.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

// Builds a run in the field order text, color, font size, bold, italic (always false), math; a
// non-empty math makes it a formula run.
BRun run(const char* text, const char* color = "black", double size = 30, bool bold = false, const char* math = "")
{
    return BRun{QString::fromUtf8(text), QString::fromLatin1(color), size, bold, false, QString::fromUtf8(math)};
}

TEST(WireProps, FromWireKeepsOnlyMeaningfulFields)
{
    pb::ObjectProps p;
    p.set_color("red");
    p.set_size(4);
    // Box fields are in wire units: x 123 → 12.3, y −51 → −5.1, w 30 → 3.
    p.mutable_box()->set_x(123);
    p.mutable_box()->set_y(-51);
    p.mutable_box()->set_w(30);
    p.mutable_box()->set_h(40);
    // Points are deltas: (123, 51) and then (−3, 9) give the second point (120, 60), which is (12,
    // 6) in board units.
    p.add_points(123);
    p.add_points(51);
    p.add_points(-3);
    p.add_points(9);
    // Presence matters here: rotation 0 and locked false are kept, while the false or zero trace,
    // dashed, brush and bold are dropped.
    p.set_rotation(0);
    p.set_locked(false);
    p.set_trace(false);
    p.set_dashed(false);
    p.set_brush(0);
    p.set_bold(false);
    p.set_italic(true);
    p.mutable_runs()->add_items()->set_text("x"); // a single plain run is dropped

    const BProps out = propsFromWire(p);
    EXPECT_EQ(out.color, QStringLiteral("red"));
    EXPECT_EQ(out.size, 4);
    EXPECT_EQ(out.box, (Box{12.3, -5.1, 3, 4}));
    EXPECT_EQ(out.points, (std::vector<double>{12.3, 5.1, 12, 6}));
    EXPECT_EQ(out.rotation, 0) << "present fields are copied";
    EXPECT_EQ(out.locked, false);
    EXPECT_FALSE(out.trace);
    EXPECT_FALSE(out.dashed);
    EXPECT_FALSE(out.brush);
    EXPECT_FALSE(out.bold);
    EXPECT_EQ(out.italic, true);
    EXPECT_FALSE(out.runs);
    EXPECT_TRUE(out.ink.isEmpty());
}

TEST(WireProps, RunsKeptWhenTwoOrAFormula)
{
    struct Case {
        std::vector<BRun> runs;
        bool kept;
    };
    const Case cases[] = {
        {{run("a")}, false},
        {{run("a", "red"), run("b")}, true},
        {{run("√x", "black", 30, false, "\\sqrt{x}")}, true},
    };
    for (const Case& c : cases) {
        pb::ObjectProps p;
        // Runs pass through runToWire first, so the round trip also covers size rounding; integer
        // sizes keep the decoded runs equal to the originals.
        for (const BRun& r : c.runs)
            *p.mutable_runs()->add_items() = runToWire(r);
        const BProps out = propsFromWire(p);
        EXPECT_EQ(out.runs.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(*out.runs, c.runs);
        }
    }
}

TEST(WireProps, ToWireRoundsAndSendsKnownFlags)
{
    BProps p;
    // 0.2 rounds to 0 and is raised to the minimum of 1; 29.5 rounds half up to 30.
    p.size = 0.2;
    p.fontSize = 29.5;
    // The absolute wire points (123, 51) and (124, 50) encode as 123, 51 followed by the deltas 1,
    // −1.
    p.points = {12.34, 5.06, 12.36, 5.04};
    p.box = Box{0.05, -0.25, 10.04, 3};
    p.rotation = 0;
    p.locked = false;
    p.dashed = false;
    p.trace = false;
    // Run sizes 0.3 and 40.5 exercise the run floor of 1 and half-up rounding to 41.
    p.runs = std::vector<BRun>{run("a", "red", 0.3), run("b", "blue", 40.5, true)};

    const pb::ObjectProps out = propsToWire(p);
    EXPECT_EQ(out.size(), 1u) << "at least 1";
    EXPECT_EQ(out.font_size(), 30u);
    EXPECT_EQ(std::vector<int>(out.points().begin(), out.points().end()), (std::vector<int>{123, 51, 1, -1}));
    EXPECT_EQ(out.box().x(), 1);
    EXPECT_EQ(out.box().y(), -2) << "halves upwards";
    EXPECT_EQ(out.box().w(), 100);
    EXPECT_TRUE(out.has_rotation());
    EXPECT_TRUE(out.has_locked());
    EXPECT_TRUE(out.has_dashed());
    EXPECT_FALSE(out.has_trace()) << "trace only when true";
    EXPECT_FALSE(out.has_bold());
    ASSERT_EQ(out.runs().items_size(), 2);
    EXPECT_EQ(out.runs().items(0).font_size(), 1u);
    EXPECT_EQ(out.runs().items(1).font_size(), 41u);
    EXPECT_TRUE(out.runs().items(0).math().empty());
}

TEST(WireProps, ObjectRoundTrip)
{
    BObject object;
    object.id = QStringLiteral("o1");
    object.type = ObjectType::Stroke;
    object.groupId = QStringLiteral("g");
    object.zKey = QStringLiteral("0k");
    object.props.color = QStringLiteral("blue");
    object.props.size = 8;
    // Each coordinate is a multiple of 0.5, so ×10 is exact and the decoded doubles equal the
    // originals.
    object.props.points = {1, 2, 3.5, -4.5, 1600, 900};
    object.props.brush = BRUSH_INK;
    // Raw ink bytes must survive the std::string round trip unchanged.
    object.props.ink = QByteArray("\x01\x80\xff", 3);

    const pb::BoardObject wire = objectToWire(object, QStringLiteral("student-1"));
    EXPECT_EQ(wire.uid(), "student-1");
    EXPECT_EQ(objectFromWire(wire), object);
    // Without an owner uid, the uid field stays empty.
    EXPECT_TRUE(objectToWire(object).uid().empty());
}

TEST(WireProps, TextWireFormMakesStylesExplicit)
{
    BProps single;
    single.text = QStringLiteral("hello");
    single.fontSize = 30;
    // For a single-style text box, propsToWire sends no bold or runs, and textWireProps adds bold
    // = false, italic and an empty runs list.
    const pb::ObjectProps a = textWireProps(single);
    EXPECT_TRUE(a.has_bold());
    EXPECT_FALSE(a.bold());
    EXPECT_TRUE(a.has_italic());
    EXPECT_TRUE(a.has_runs());
    EXPECT_EQ(a.runs().items_size(), 0) << "present and empty clears old runs";

    BProps multi = single;
    multi.runs = std::vector<BRun>{run("hel", "red"), run("lo")};
    EXPECT_EQ(textWireProps(multi).runs().items_size(), 2);

    // Props without text come back exactly as propsToWire built them.
    BProps stroke;
    stroke.points = {1, 1};
    const pb::ObjectProps c = textWireProps(stroke);
    EXPECT_FALSE(c.has_bold());
    EXPECT_FALSE(c.has_runs());
}

TEST(WireProps, TextGuard)
{
    // Alternating styles make every run cost more than its one character.
    const auto manyRuns = [](bool withFormula) {
        BProps p;
        std::vector<BRun> runs;
        QString text;
        for (int i = 0; i < 1000; ++i) {
            // Run 0 is blue, size 30 and bold (0 % 3 == 0), which is the style the reduced props
            // below must carry.
            runs.push_back(run("ab", i % 2 ? "red" : "blue", i % 2 ? 22 : 30, i % 3 == 0));
            text += runs.back().text;
        }
        if (withFormula) {
            // The formula run sits last, so the formula check must scan the whole list rather than
            // only the first run.
            runs.push_back(run("x²", "black", 30, false, "x^2"));
            text += runs.back().text;
        }
        p.text = text;
        p.runs = runs;
        p.fontSize = 30;
        p.points = {10, 10};
        return p;
    };

    BProps small;
    small.text = QStringLiteral("ab");
    small.runs = std::vector<BRun>{run("a", "red"), run("b")};
    EXPECT_EQ(fitTextProps(small).fit, TextFit::Fits);

    const BProps big = manyRuns(false);
    // ASSERT guards the premise: the 1,000 styled runs must exceed TEXT_OP_BYTES, or the rest
    // tests nothing.
    ASSERT_GT(textWireBytes(big), TEXT_OP_BYTES);
    const FittedText reduced = fitTextProps(big);
    EXPECT_EQ(reduced.fit, TextFit::Reduced);
    EXPECT_FALSE(reduced.props.runs);
    EXPECT_EQ(reduced.props.text, big.text) << "the text itself is kept";
    EXPECT_EQ(reduced.props.color, QStringLiteral("blue"));
    EXPECT_EQ(reduced.props.fontSize, 30);
    EXPECT_EQ(reduced.props.bold, true);
    // The reduction must also bring the encoded size under the limit.
    EXPECT_LE(textWireBytes(reduced.props), TEXT_OP_BYTES);

    const FittedText refused = fitTextProps(manyRuns(true));
    EXPECT_EQ(refused.fit, TextFit::TooLarge);
    // Refused props are returned unchanged, runs included.
    EXPECT_TRUE(refused.props.runs) << "a box with a formula is never reduced";
}

} // namespace
} // namespace vl::board
