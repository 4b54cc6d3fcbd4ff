#pragma once
// Structural checks of decoded content: what a receiver must be able to rely on before it
// touches a message (point lists that decode, per-point arrays that match, bounded transforms).
// Meaning (rights, ids, text runs) is the model's business.
#include "board/proto/schema.h"

namespace vl::board::proto {

enum class ContentError {
    None,
    BadPoints,          // odd length, or a coordinate outside sint32 once the deltas are summed
    BadPrevTail,        // neither empty nor one [x, y] pair
    PerPointMismatch,   // t_ms or pressure neither empty nor one value per point
    InkMismatch,        // ink neither empty nor one byte per point (when both are present)
    TransformOutOfLimits,
};

ContentError checkProps(const pb::ObjectProps& props);
ContentError checkObject(const pb::BoardObject& object);
ContentError checkStrokeProgress(const pb::StrokeProgress& frame);
ContentError checkLaser(const pb::Laser& frame);
ContentError checkTextDraft(const pb::TextDraft& frame);

enum class OpVerdict {
    Apply,        // a known kind with sound content
    UnknownKind,  // skipped, but its seq still advances the receiver's last_seq
    Invalid,      // a known kind whose content is unsound: not applied at all, its seq still advances
};

// The verdict of an op, with the content error for Invalid.
struct OpCheck {
    OpVerdict verdict = OpVerdict::Apply;
    ContentError error = ContentError::None;
};
OpCheck checkOp(const pb::Op& op);

} // namespace vl::board::proto
