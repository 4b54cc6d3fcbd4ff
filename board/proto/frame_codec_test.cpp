/*
 * Tests the codec with real protobuf messages: downward frames are built, serialized with bytesOf
 * and decoded, and upward frames are encoded and parsed back. The cases cover acceptance, the
 * ignoring of unknown cases, op verdicts inside accepted frames, and the rejection of unsound live
 * content and of truncated or damaged bytes. They also cover the size caps in both directions and
 * the whole-or-nothing decoding of HTTP bodies. Helpers build stroke ops, broadcasts, and bytes
 * that carry a field number the schema lacks.
 */
#include "board/proto/frame_codec.h"

#include "board/proto/limits.h"

#include <gtest/gtest.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <string>

namespace vl::board::proto {
namespace {

// A serialization failure fails the calling test through EXPECT_TRUE; the string is still
// returned.
std::string bytesOf(const google::protobuf::MessageLite& m) {
    std::string s;
    EXPECT_TRUE(m.SerializeToString(&s));
    return s;
}

// Wraps the string's bytes without copying, so the string must outlive the view. Calls such as
// view(bytesOf(...)) keep the temporary alive until the end of the full expression, which includes
// the decode.
QByteArrayView view(const std::string& s) {
    return QByteArrayView(s.data(), qsizetype(s.size()));
}

// Builds an add-object stroke op with the given number of points: the first pair is 100, 200 and
// each later pair is 1, -1. Summed as deltas, 3 points become (100,200), (101,199), (102,198), far
// from the sint32 limits.
pb::Op addStroke(int points) {
    pb::Op op;
    op.set_op_id("op-1");
    op.set_page_id("page-1");
    auto* object = op.mutable_add_object()->mutable_object();
    object->set_id("s-1");
    object->set_type(pb::OBJECT_TYPE_STROKE);
    object->mutable_props()->set_color("blue");
    for (int i = 0; i < points; ++i) {
        object->mutable_props()->add_points(i == 0 ? 100 : 1);
        object->mutable_props()->add_points(i == 0 ? 200 : -1);
    }
    return op;
}

// Wraps a copy of op in an op_broadcast frame with the given seq.
pb::ServerFrame broadcast(const pb::Op& op, std::uint64_t seq) {
    pb::ServerFrame f;
    f.mutable_op_broadcast()->set_seq(seq);
    *f.mutable_op_broadcast()->mutable_op() = op;
    return f;
}

// Bytes of a message with one extra length-delimited field of the given number appended.
std::string withUnknownField(std::string bytes, int number, const std::string& payload) {
    std::string extra;
    {
        // The streams are destroyed at the end of this scope, which flushes their bytes into extra
        // before it is read below.
        google::protobuf::io::StringOutputStream raw(&extra);
        google::protobuf::io::CodedOutputStream out(&raw);
        // A length-delimited tag with a number the schema lacks is kept by the parser as an
        // unknown field. The tests use it to model a frame case or op kind from a newer schema.
        out.WriteTag(google::protobuf::internal::WireFormatLite::MakeTag(
            number, google::protobuf::internal::WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
        out.WriteVarint32(std::uint32_t(payload.size()));
        out.WriteString(payload);
    }
    // A protobuf message is a sequence of fields, so the appended bytes parse as one more field of
    // the same message.
    return bytes + extra;
}

TEST(ServerFrameDecode, AcceptsAKnownFrame) {
    pb::ServerFrame hb;
    hb.mutable_heartbeat()->set_head_seq(7);
    pb::ServerFrame out;
    const FrameVerdict v = decodeServerFrame(view(bytesOf(hb)), out);
    EXPECT_TRUE(v.accepted());
    EXPECT_EQ(v.problem, FrameProblem::None);
    // A heartbeat carries no op, so no op verdict is attached.
    EXPECT_FALSE(v.op.has_value());
    EXPECT_EQ(out.heartbeat().head_seq(), 7u);
}

TEST(ServerFrameDecode, UnknownFrameCaseIsIgnored) {
    // A newer server's case 99 parses to no known case; an empty message likewise.
    for (const std::string& bytes : {withUnknownField({}, 99, "future"), std::string()}) {
        // The empty string is a valid encoding of a message with no fields, so it parses but has
        // no case, just like unknown field 99.
        pb::ServerFrame out;
        const FrameVerdict v = decodeServerFrame(view(bytes), out);
        EXPECT_EQ(v.outcome, FrameOutcome::Ignored);
        EXPECT_EQ(v.problem, FrameProblem::UnknownCase);
        // An ignored frame also leaves `out` empty.
        EXPECT_EQ(out.ByteSizeLong(), 0u);
    }
}

TEST(ServerFrameDecode, OpVerdictOfBroadcasts) {
    struct Case { const char* name; pb::Op op; OpVerdict verdict; ContentError error; };
    // Parsing op_id plus unknown field 40 leaves an op with no kind set, which checkOp reports as
    // UnknownKind.
    pb::Op unknownKind;  // a kind added after this client: parses to no case
    {
        pb::Op base;
        base.set_op_id("x");
        const std::string b = withUnknownField(bytesOf(base), 40, "new op");
        ASSERT_TRUE(unknownKind.ParseFromString(b));
    }
    pb::Op oddPoints = addStroke(2);
    // Two points are 4 values; one more makes 5, an odd count.
    oddPoints.mutable_add_object()->mutable_object()->mutable_props()->add_points(5);
    pb::Op badInk = addStroke(3);
    // Three points need three ink bytes. Two give InkMismatch; goodInk's three pass.
    badInk.mutable_add_object()->mutable_object()->mutable_props()->set_ink(std::string(2, '\x10'));
    pb::Op goodInk = addStroke(3);
    goodInk.mutable_add_object()->mutable_object()->mutable_props()->set_ink(std::string(3, '\x10'));
    pb::Op overflow;
    // The first x is the int32 maximum and the second adds a delta of 1, so the sum reaches
    // 2147483648. The list is BadPoints even though its length of 4 is even.
    overflow.mutable_set_props()->mutable_props()->add_points(2147483647);
    overflow.mutable_set_props()->mutable_props()->add_points(0);
    overflow.mutable_set_props()->mutable_props()->add_points(1);
    overflow.mutable_set_props()->mutable_props()->add_points(0);
    pb::Op hugeTransform;
    // The test expects these values to fail transformWithinLimits, giving TransformOutOfLimits.
    hugeTransform.mutable_transform_objects()->set_a(2147483647);
    hugeTransform.mutable_transform_objects()->set_scale(1000000);
    pb::Op deleteOp;
    // checkOp has no content check for a delete, so it gets Apply with no error.
    deleteOp.mutable_delete_()->set_id("o");

    const Case cases[] = {
        {"stroke", addStroke(3), OpVerdict::Apply, ContentError::None},
        {"delete", deleteOp, OpVerdict::Apply, ContentError::None},
        {"unknown kind", unknownKind, OpVerdict::UnknownKind, ContentError::None},
        {"odd points", oddPoints, OpVerdict::Invalid, ContentError::BadPoints},
        {"ink count", badInk, OpVerdict::Invalid, ContentError::InkMismatch},
        {"ink per point", goodInk, OpVerdict::Apply, ContentError::None},
        {"points overflow", overflow, OpVerdict::Invalid, ContentError::BadPoints},
        {"transform", hugeTransform, OpVerdict::Invalid, ContentError::TransformOutOfLimits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::ServerFrame out;
        // Every case goes through serialization and decoding with seq 12, so an op verdict that
        // rejected its frame would fail the ASSERT below.
        const FrameVerdict v = decodeServerFrame(view(bytesOf(broadcast(c.op, 12))), out);
        // The frame itself stands: its seq advances last_seq whatever the op is.
        ASSERT_TRUE(v.accepted());
        EXPECT_EQ(out.op_broadcast().seq(), 12u);
        ASSERT_TRUE(v.op.has_value());
        EXPECT_EQ(v.op->verdict, c.verdict);
        EXPECT_EQ(v.op->error, c.error);
    }
}

TEST(ServerFrameDecode, AckCarriesAVerdictOnlyWithCanonical) {
    pb::ServerFrame plain;
    plain.mutable_ack()->set_op_id("a");
    plain.mutable_ack()->set_seq(3);
    pb::ServerFrame out;
    // An ack without canonical carries no op, so op stays empty.
    EXPECT_FALSE(decodeServerFrame(view(bytesOf(plain)), out).op.has_value());

    pb::ServerFrame canonical = plain;
    *canonical.mutable_ack()->mutable_canonical() = addStroke(2);
    // Reusing `out` works because the decode clears it before parsing.
    const FrameVerdict v = decodeServerFrame(view(bytesOf(canonical)), out);
    ASSERT_TRUE(v.op.has_value());
    EXPECT_EQ(v.op->verdict, OpVerdict::Apply);
}

TEST(ServerFrameDecode, UnsoundLiveFramesAreRejectedWhole) {
    struct Case { const char* name; pb::ServerFrame frame; ContentError error; };
    // Builds a stroke_progress frame from raw point values, a prev_tail and a count of t_ms
    // entries. checkStrokeProgress compares that count with half the point values.
    const auto stroke = [](std::vector<int> points, std::vector<int> tail, int tMs) {
        pb::ServerFrame f;
        auto* s = f.mutable_stroke_progress();
        s->set_stroke_id("s");
        for (int p : points) s->add_points(p);
        for (int t : tail) s->add_prev_tail(t);
        for (int i = 0; i < tMs; ++i) s->add_t_ms(std::uint32_t(i));
        return f;
    };
    const auto laser = [](std::vector<int> points, std::vector<int> tail) {
        pb::ServerFrame f;
        for (int p : points) f.mutable_laser()->add_points(p);
        for (int t : tail) f.mutable_laser()->add_prev_tail(t);
        return f;
    };
    pb::ServerFrame draft;
    // A text draft's props go through checkProps, so a single point value is an odd count and
    // rejects the frame with BadPoints.
    draft.mutable_text_draft()->mutable_props()->add_points(5);

    // An empty prev_tail is allowed, and a non-empty one must be exactly 2 values. t_ms must be
    // empty or hold one entry per point: 4 values are 2 points, so 3 entries fail.
    const Case cases[] = {
        {"stroke ok", stroke({1, 2, 3, 4}, {0, 0}, 2), ContentError::None},
        {"stroke first frame", stroke({1, 2}, {}, 0), ContentError::None},
        {"stroke odd", stroke({1, 2, 3}, {}, 0), ContentError::BadPoints},
        {"stroke tail", stroke({1, 2}, {1}, 0), ContentError::BadPrevTail},
        {"stroke t_ms", stroke({1, 2, 3, 4}, {}, 3), ContentError::PerPointMismatch},
        {"laser ok", laser({1, 2}, {3, 4}), ContentError::None},
        {"laser tail", laser({1, 2}, {3, 4, 5}), ContentError::BadPrevTail},
        {"laser odd", laser({1}, {}), ContentError::BadPoints},
        {"draft anchor", draft, ContentError::BadPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::ServerFrame out;
        const FrameVerdict v = decodeServerFrame(view(bytesOf(c.frame)), out);
        EXPECT_EQ(v.content, c.error);
        if (c.error == ContentError::None) {
            EXPECT_TRUE(v.accepted());
        } else {
            EXPECT_EQ(v.outcome, FrameOutcome::Rejected);
            EXPECT_EQ(v.problem, FrameProblem::BadContent);
            EXPECT_EQ(out.ByteSizeLong(), 0u);  // nothing of it is left to apply
        }
    }
}

TEST(ServerFrameDecode, TruncatedAndHostileBytesAreRejectedWhole) {
    const std::string good = bytesOf(broadcast(addStroke(50), 9));
    // One `out` is reused across all iterations, so each rejection must also clear anything the
    // parser left in it.
    pb::ServerFrame out;
    // Every proper prefix cuts into the one top-level field: none may leave part of the op behind.
    for (std::size_t n = 1; n < good.size(); ++n) {
        const FrameVerdict v = decodeServerFrame(QByteArrayView(good.data(), qsizetype(n)), out);
        EXPECT_EQ(v.outcome, FrameOutcome::Rejected) << n;
        EXPECT_EQ(out.ByteSizeLong(), 0u) << n;
    }
    struct Case { const char* name; std::string bytes; };
    // Hand-built byte sequences, each damaged in the way its name says. Only the UTF-8 case starts
    // from a valid close frame and appends bytes to it.
    const Case cases[] = {
        {"length beyond end", std::string("\x22\xff\xff\xff\x0f", 5)},
        {"bad wire type", std::string("\x27\x00", 2)},
        {"field number zero", std::string("\x02\x00", 2)},
        {"invalid utf-8 string", bytesOf([] { pb::ServerFrame f; f.mutable_close()->set_code(1); return f; }()) +
                                     std::string("\x12\x02\xc3\x28", 4)},
        {"endless varint", std::string("\x38\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameVerdict v = decodeServerFrame(view(c.bytes), out);
        EXPECT_EQ(v.outcome, FrameOutcome::Rejected);
        EXPECT_EQ(v.problem, FrameProblem::Malformed);
        EXPECT_EQ(out.ByteSizeLong(), 0u);
    }
}

TEST(ServerFrameDecode, OversizedFrameIsNotParsed) {
    pb::ServerFrame big;
    // A reason of exactly the cap length makes the serialized frame larger than the cap once tag
    // and length are added, so the size gate trips before parsing.
    big.mutable_close()->set_reason(std::string(kMaxServerFrameBytes, 'x'));
    pb::ServerFrame out;
    const FrameVerdict v = decodeServerFrame(view(bytesOf(big)), out);
    EXPECT_EQ(v.outcome, FrameOutcome::Rejected);
    EXPECT_EQ(v.problem, FrameProblem::TooLarge);
    EXPECT_EQ(out.ByteSizeLong(), 0u);
}

TEST(ClientFrameEncode, OpLimits) {
    const auto frameOf = [](const pb::Op& op) {
        pb::ClientFrame f;
        *f.mutable_op() = op;
        return f;
    };
    pb::Op tooBig;
    // A text of exactly kMaxOpBytes pushes the encoded op past the op limit once tags and lengths
    // are added; the test expects OpTooLarge.
    tooBig.mutable_set_props()->mutable_props()->set_text(std::string(kMaxOpBytes, 'x'));
    pb::Op highlight = addStroke(601);
    highlight.mutable_add_object()->mutable_object()->set_type(pb::OBJECT_TYPE_HIGHLIGHT);
    pb::Op polygon = addStroke(601);  // the piece limit is for ink strokes only
    polygon.mutable_add_object()->mutable_object()->set_type(pb::OBJECT_TYPE_POLYGON);
    // One point plus one extra value is an odd count. checkOp refuses it as BadContent before any
    // limit is checked.
    pb::Op odd = addStroke(1);
    odd.mutable_add_object()->mutable_object()->mutable_props()->add_points(1);

    struct Case { const char* name; pb::Op op; EncodeProblem problem; };
    const Case cases[] = {
        {"600 points", addStroke(600), EncodeProblem::None},
        {"601 points", addStroke(601), EncodeProblem::TooManyPoints},
        {"601 highlight points", highlight, EncodeProblem::TooManyPoints},
        {"601 polygon points", polygon, EncodeProblem::None},
        {"over 16 KB", tooBig, EncodeProblem::OpTooLarge},
        {"no kind", pb::Op(), EncodeProblem::NoCase},
        {"odd points", odd, EncodeProblem::BadContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedFrame e = encodeClientFrame(frameOf(c.op));
        EXPECT_EQ(e.problem, c.problem);
        // bytes must be empty exactly when encoding failed.
        EXPECT_EQ(e.bytes.isEmpty(), c.problem != EncodeProblem::None);
        if (e.ok()) {
            pb::ClientFrame back;
            ASSERT_TRUE(back.ParseFromArray(e.bytes.data(), int(e.bytes.size())));
            // Comparing the serialized ops checks the round trip field by field.
            EXPECT_EQ(back.op().SerializeAsString(), c.op.SerializeAsString());
        }
    }
    // A frame with no case at all is refused before any size check.
    EXPECT_EQ(encodeClientFrame(pb::ClientFrame()).problem, EncodeProblem::NoCase);
}

TEST(ClientFrameEncode, LiveFramesAtMostTwoKilobytes) {
    // A laser frame grown to exactly 2048 bytes, then one byte more.
    pb::ClientFrame f;
    f.mutable_laser()->set_trail_id("t");
    // Tags and length prefixes add bytes beyond the page id. The loop therefore tries page id
    // lengths from 32 below the cap until the whole frame is exactly kMaxLiveFrameBytes, and the
    // ASSERT catches a layout where no length hits it.
    std::string* page = f.mutable_laser()->mutable_page_id();
    for (std::size_t n = kMaxLiveFrameBytes - 32; n < kMaxLiveFrameBytes && f.ByteSizeLong() != kMaxLiveFrameBytes; ++n)
        page->assign(n, 'p');
    ASSERT_EQ(f.ByteSizeLong(), kMaxLiveFrameBytes);
    EXPECT_TRUE(encodeClientFrame(f).ok());
    // One more byte puts the frame one byte over the live cap.
    page->push_back('p');
    EXPECT_EQ(encodeClientFrame(f).problem, EncodeProblem::FrameTooLarge);

    pb::ClientFrame stroke;
    // A single value is an odd point count, refused as BadContent before the size check.
    stroke.mutable_stroke_progress()->add_points(1);
    EXPECT_EQ(encodeClientFrame(stroke).problem, EncodeProblem::BadContent);
    EXPECT_EQ(encodeClientFrame(stroke).content, ContentError::BadPoints);

    pb::ClientFrame hello;
    hello.mutable_hello()->set_proto_version(kProtoVersion);
    // Hello is not capped at the live limit, so a 4096-byte board id still encodes.
    hello.mutable_hello()->set_board_id(std::string(4096, 'b'));  // not a live frame
    EXPECT_TRUE(encodeClientFrame(hello).ok());
}

TEST(HttpBodies, DecodeWholeOrNothing) {
    pb::GetOpsResponse page;
    page.set_head_seq(5);
    page.set_more(true);
    auto* first = page.add_ops();
    first->set_seq(4);
    *first->mutable_op() = addStroke(2);
    const std::string bytes = bytesOf(page);

    pb::GetOpsResponse out;
    EXPECT_EQ(decodeOpsResponse(view(bytes), out), BodyProblem::None);
    ASSERT_EQ(out.ops_size(), 1);
    // decodeOpsResponse does not judge ops itself; the caller runs checkOp on each.
    EXPECT_EQ(checkOp(out.ops(0).op()).verdict, OpVerdict::Apply);

    // Dropping the last byte cuts the final field short, so the body is Malformed and `out` is
    // cleared.
    EXPECT_EQ(decodeOpsResponse(QByteArrayView(bytes.data(), qsizetype(bytes.size() - 1)), out), BodyProblem::Malformed);
    EXPECT_EQ(out.ByteSizeLong(), 0u);

    pb::PageSnapshot snap;
    snap.set_page_id("p");
    snap.set_seq(10);
    *snap.add_objects() = addStroke(2).add_object().object();
    pb::PageSnapshot snapOut;
    EXPECT_EQ(decodePageSnapshot(view(bytesOf(snap)), snapOut), BodyProblem::None);
    EXPECT_FALSE(snapOut.has_view());  // no view: fit the page
    EXPECT_EQ(checkObject(snapOut.objects(0)), ContentError::None);
    // Two bytes that do not parse as a snapshot give Malformed.
    EXPECT_EQ(decodePageSnapshot(view(std::string("\x1a\x05", 2)), snapOut), BodyProblem::Malformed);
}

} // namespace
} // namespace vl::board::proto
