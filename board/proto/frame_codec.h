#pragma once
// Encoding of upward frames and decoding of downward frames and HTTP bodies.
//
// Decoding is all or nothing: bytes beyond the size cap are not parsed, a frame that does not
// parse or whose content is unsound is rejected whole and `out` is left empty, so nothing of it
// can be applied. A frame of a case this client does not know is ignored.
#include "board/proto/content_check.h"
#include "board/proto/schema.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vl::board::proto {

enum class FrameOutcome {
    Accepted,  // `out` holds the frame
    Ignored,   // a frame case unknown to this client (or none): nothing to do
    Rejected,  // too large, malformed or unsound: dropped whole
};

enum class FrameProblem { None, TooLarge, Malformed, UnknownCase, BadContent };

struct FrameVerdict {
    FrameOutcome outcome = FrameOutcome::Rejected;
    FrameProblem problem = FrameProblem::Malformed;
    ContentError content = ContentError::None;
    // For op_broadcast, and for an ack carrying `canonical`: what to do with the op.
    // A frame whose op is UnknownKind or Invalid is still Accepted: its seq advances last_seq.
    std::optional<OpCheck> op;

    bool accepted() const { return outcome == FrameOutcome::Accepted; }
};

FrameVerdict decodeServerFrame(QByteArrayView bytes, pb::ServerFrame& out);

// Upward frames. Ops must fit 16 KB and stroke pieces 600 points; live frames 2 KB; text drafts
// (whose text is cut at 500 characters by the sender) are bounded by the op limit.
enum class EncodeProblem { None, NoCase, OpTooLarge, TooManyPoints, FrameTooLarge, BadContent };

struct EncodedFrame {
    QByteArray bytes;  // empty unless problem == None
    EncodeProblem problem = EncodeProblem::None;
    ContentError content = ContentError::None;

    bool ok() const { return problem == EncodeProblem::None; }
};

EncodedFrame encodeClientFrame(const pb::ClientFrame& frame);

// The limit check of encodeClientFrame for one op, without encoding it.
EncodeProblem checkOutgoingOp(const pb::Op& op, ContentError* content = nullptr);

// HTTP catch-up bodies: parsed whole within the body cap, or rejected with `out` left empty.
// Each op of a GetOpsResponse is then judged with checkOp, each snapshot object with checkObject.
enum class BodyProblem { None, TooLarge, Malformed };

BodyProblem decodeOpsResponse(QByteArrayView bytes, pb::GetOpsResponse& out);
BodyProblem decodePageSnapshot(QByteArrayView bytes, pb::PageSnapshot& out);

} // namespace vl::board::proto
