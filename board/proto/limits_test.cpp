/*
 * Tests each limit check at its exact boundary. Each size check must accept 0 and its limit and
 * reject the limit plus one. opFits is driven by the encoded size of a real Op.
 * transformWithinLimits is probed at each bound of its fields.
 */
#include "board/proto/limits.h"

#include <gtest/gtest.h>

namespace vl::board::proto {
namespace {

TEST(Limits, SizeChecksAtTheBoundary) {
    // The limits are written as literals rather than the constants, so changing a constant makes
    // this table fail.
    struct Case { bool (*check)(std::size_t); std::size_t limit; const char* name; };
    const Case cases[] = {
        {opSizeFits, 16384, "op"},
        {strokePieceFits, 600, "stroke piece"},
        {liveFrameFits, 2048, "live frame"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.check(0)) << c.name;
        EXPECT_TRUE(c.check(c.limit)) << c.name;
        EXPECT_FALSE(c.check(c.limit + 1)) << c.name;
    }
}

TEST(Limits, OpSizeIsTheEncodedSize) {
    // Find the text length that makes the encoded op exactly 16 KB (length prefixes grow in steps).
    pb::Op op;
    std::string* text = op.mutable_add_object()->mutable_object()->mutable_props()->mutable_text();
    // The encoded size jumps when a length prefix gains a byte, so text lengths are tried upward
    // from 64 below the limit, stopping at the first that makes the whole op exactly 16384 bytes;
    // if none does, the ASSERT below stops the test.
    for (std::size_t n = kMaxOpBytes - 64; n < kMaxOpBytes && op.ByteSizeLong() != kMaxOpBytes; ++n)
        text->assign(n, 'x');
    ASSERT_EQ(op.ByteSizeLong(), kMaxOpBytes);
    EXPECT_TRUE(opFits(op));
    // One more character can only lengthen the encoding, so the op now exceeds 16384 bytes.
    text->push_back('x');
    EXPECT_FALSE(opFits(op));
}

TEST(Limits, TransformLimits) {
    // Both diagonal entries get a and the offsets get e and -e, so one argument probes both signs
    // of the offset bound; b and c stay 0.
    const auto make = [](std::int32_t a, std::int32_t e, std::uint32_t scale, int ids) {
        pb::TransformObjects t;
        t.set_a(a);
        t.set_d(a);
        t.set_e(e);
        t.set_f(-e);
        t.set_scale(scale);
        for (int i = 0; i < ids; ++i) t.add_ids("id");
        return t;
    };
    struct Case { pb::TransformObjects t; bool ok; };
    // The first three rows sit at or inside every bound; each later row pushes one limit a single
    // step past its bound.
    const Case cases[] = {
        {make(1000000, 0, 1000000, 1), true},
        {make(50000000, 1000000, 50000000, 300), true},
        {make(-50000000, -1000000, 50000, 0), true},
        {make(50000001, 0, 1000000, 1), false},
        {make(-50000001, 0, 1000000, 1), false},
        {make(1000000, 1000001, 1000000, 1), false},
        {make(1000000, 0, 49999, 1), false},
        {make(1000000, 0, 50000001, 1), false},
        {make(1000000, 0, 1000000, 301), false},
    };
    // ShortDebugString names the failing message in the output.
    for (const Case& c : cases) EXPECT_EQ(transformWithinLimits(c.t), c.ok) << c.t.ShortDebugString();
}

} // namespace
} // namespace vl::board::proto
