/*
 * Turns wire bytes into protobuf messages and back, enforcing size caps and the checks of
 * content_check. A downward frame passes a size gate, a parse, a case test and a live-content
 * check in that order, and `out` is cleared at any failure. An accepted op broadcast or canonical
 * ack then carries an op verdict that never rejects the frame. An upward frame is checked by case,
 * gets a cap chosen by case, and is then sized and serialized. HTTP bodies only pass the size and
 * parse gates; judging their ops and objects is left to the caller.
 */
#include "board/proto/frame_codec.h"

#include "board/proto/limits.h"
#include "board/proto/points_codec.h"

#include <limits>

namespace vl::board::proto {
namespace {

// Clears `out` first so a refused call never leaves an earlier message's fields behind. A failed
// parse may have filled part of `out`, hence the second Clear.
template <class Message>
bool parseWithin(QByteArrayView bytes, std::size_t cap, Message& out) {
    out.Clear();
    // Bytes over the cap are refused before the parser sees them.
    if (std::size_t(bytes.size()) > cap) return false;
    if (!out.ParseFromArray(bytes.data(), int(bytes.size()))) {
        out.Clear();
        return false;
    }
    return true;
}

FrameVerdict verdict(FrameOutcome outcome, FrameProblem problem, ContentError content = ContentError::None) {
    FrameVerdict v;
    v.outcome = outcome;
    v.problem = problem;
    v.content = content;
    return v;
}

// Only the three live-frame kinds have their content checked here. Ops inside broadcasts and acks
// are judged afterwards by checkOp, which cannot reject the frame.
ContentError liveContent(const pb::ServerFrame& f) {
    switch (f.kind_case()) {
    case pb::ServerFrame::kStrokeProgress:
        return checkStrokeProgress(f.stroke_progress());
    case pb::ServerFrame::kLaser:
        return checkLaser(f.laser());
    case pb::ServerFrame::kTextDraft:
        return checkTextDraft(f.text_draft());
    default:
        return ContentError::None;
    }
}

} // namespace

FrameVerdict decodeServerFrame(QByteArrayView bytes, pb::ServerFrame& out) {
    // The same test runs again inside parseWithin. It is made here first so an oversized frame
    // reports TooLarge rather than the Malformed that parseWithin's false would give.
    if (std::size_t(bytes.size()) > kMaxServerFrameBytes) {
        out.Clear();
        return verdict(FrameOutcome::Rejected, FrameProblem::TooLarge);
    }
    if (!parseWithin(bytes, kMaxServerFrameBytes, out)) return verdict(FrameOutcome::Rejected, FrameProblem::Malformed);
    // Bytes holding only a case this client does not know, or nothing at all, parse with no kind
    // set; such a frame is ignored, not rejected.
    if (out.kind_case() == pb::ServerFrame::KIND_NOT_SET) {
        out.Clear();
        return verdict(FrameOutcome::Ignored, FrameProblem::UnknownCase);
    }
    if (const ContentError e = liveContent(out); e != ContentError::None) {
        out.Clear();
        return verdict(FrameOutcome::Rejected, FrameProblem::BadContent, e);
    }
    FrameVerdict v = verdict(FrameOutcome::Accepted, FrameProblem::None);
    // The op verdict is attached without changing the outcome: the frame stays Accepted so its seq
    // still advances.
    if (out.has_op_broadcast()) {
        v.op = checkOp(out.op_broadcast().op());
    } else if (out.has_ack() && out.ack().has_canonical()) {
        v.op = checkOp(out.ack().canonical());
    }
    return v;
}

EncodeProblem checkOutgoingOp(const pb::Op& op, ContentError* content) {
    const OpCheck check = checkOp(op);
    // The content error is written whatever the verdict, so it is None on success.
    if (content) *content = check.error;
    if (check.verdict == OpVerdict::UnknownKind) return EncodeProblem::NoCase;
    if (check.verdict == OpVerdict::Invalid) return EncodeProblem::BadContent;
    if (op.has_add_object()) {
        const pb::BoardObject& object = op.add_object().object();
        // The point limit applies only to ink types; a polygon with 601 points still passes.
        const bool ink = object.type() == pb::OBJECT_TYPE_STROKE || object.type() == pb::OBJECT_TYPE_HIGHLIGHT;
        if (ink && !strokePieceFits(pointCount(asSpan(object.props().points())))) return EncodeProblem::TooManyPoints;
    }
    // opFits runs last, so an op that is both over the point limit and too large reports
    // TooManyPoints.
    if (!opFits(op)) return EncodeProblem::OpTooLarge;
    return EncodeProblem::None;
}

EncodedFrame encodeClientFrame(const pb::ClientFrame& frame) {
    EncodedFrame result;
    const auto fail = [&result](EncodeProblem p, ContentError e = ContentError::None) {
        result.problem = p;
        result.content = e;
        return result;
    };
    // Stroke progress, laser and any case not listed below keep the live cap.
    std::size_t cap = kMaxLiveFrameBytes;
    switch (frame.kind_case()) {
    case pb::ClientFrame::KIND_NOT_SET:
        return fail(EncodeProblem::NoCase);
    case pb::ClientFrame::kHello:
    case pb::ClientFrame::kPing:
        // Hello and ping have no cap of their own. The int maximum only keeps the later cast to
        // int for SerializeToArray in range.
        cap = std::numeric_limits<int>::max();
        break;
    case pb::ClientFrame::kOp: {
        ContentError e = ContentError::None;
        if (const EncodeProblem p = checkOutgoingOp(frame.op(), &e); p != EncodeProblem::None) return fail(p, e);
        // The op's size is already bounded by opFits inside checkOutgoingOp, so the frame cap is
        // only the int range.
        cap = std::numeric_limits<int>::max();
        break;
    }
    case pb::ClientFrame::kStrokeProgress:
        if (const ContentError e = checkStrokeProgress(frame.stroke_progress()); e != ContentError::None)
            return fail(EncodeProblem::BadContent, e);
        break;
    case pb::ClientFrame::kLaser:
        if (const ContentError e = checkLaser(frame.laser()); e != ContentError::None)
            return fail(EncodeProblem::BadContent, e);
        break;
    case pb::ClientFrame::kTextDraft:
        if (const ContentError e = checkTextDraft(frame.text_draft()); e != ContentError::None)
            return fail(EncodeProblem::BadContent, e);
        // A text draft is bounded by the op limit, not the live cap.
        cap = kMaxOpBytes;
        break;
    default:
        break;
    }
    const std::size_t size = frame.ByteSizeLong();
    if (size > cap) return fail(EncodeProblem::FrameTooLarge);
    result.bytes.resize(qsizetype(size));
    // On a serialization failure the buffer is cleared, so bytes is empty whenever problem is not
    // None.
    if (!frame.SerializeToArray(result.bytes.data(), int(size))) {
        result.bytes.clear();
        return fail(EncodeProblem::FrameTooLarge);
    }
    return result;
}

BodyProblem decodeOpsResponse(QByteArrayView bytes, pb::GetOpsResponse& out) {
    // As in decodeServerFrame, this test comes first so an oversized body reports TooLarge and not
    // Malformed.
    if (std::size_t(bytes.size()) > kMaxHttpBodyBytes) {
        out.Clear();
        return BodyProblem::TooLarge;
    }
    return parseWithin(bytes, kMaxHttpBodyBytes, out) ? BodyProblem::None : BodyProblem::Malformed;
}

BodyProblem decodePageSnapshot(QByteArrayView bytes, pb::PageSnapshot& out) {
    if (std::size_t(bytes.size()) > kMaxHttpBodyBytes) {
        out.Clear();
        return BodyProblem::TooLarge;
    }
    return parseWithin(bytes, kMaxHttpBodyBytes, out) ? BodyProblem::None : BodyProblem::Malformed;
}

} // namespace vl::board::proto
