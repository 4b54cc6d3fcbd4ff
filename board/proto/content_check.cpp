/*
 * Structural checks of decoded messages, layered so that checkOp dispatches on the op kind,
 * checkObject and the live-frame checks reuse checkProps, and point lists go through deltasDecode.
 * Each check returns the first ContentError it meets. The order of its tests therefore decides
 * which error a message with several faults reports, e.g. points before prev_tail in checkRun.
 */
#include "board/proto/content_check.h"

#include "board/proto/limits.h"
#include "board/proto/points_codec.h"

namespace vl::board::proto {
namespace {

bool pointsDecode(const google::protobuf::RepeatedField<std::int32_t>& points) {
    return deltasDecode(asSpan(points));
}

// Zero values means the optional per-point array is absent. Otherwise it needs one entry per
// point: 6 coordinates are 3 points, so t_ms must hold 0 or 3 entries.
bool perPointFits(int values, int points) {
    return values == 0 || values == points;
}

ContentError checkRun(const google::protobuf::RepeatedField<std::int32_t>& points,
                      const google::protobuf::RepeatedField<std::int32_t>& prevTail) {
    if (!pointsDecode(points)) return ContentError::BadPoints;
    if (!prevTail.empty() && prevTail.size() != 2) return ContentError::BadPrevTail;
    return ContentError::None;
}

} // namespace

ContentError checkProps(const pb::ObjectProps& props) {
    if (!pointsDecode(props.points())) return ContentError::BadPoints;
    // Ink is compared only when both lists are non-empty. pointsDecode has already passed, so
    // points_size() is even and the halving is exact: 6 values give 3 points and need 3 ink bytes.
    if (!props.ink().empty() && !props.points().empty() &&
        props.ink().size() != std::size_t(props.points_size() / 2))
        return ContentError::InkMismatch;
    return ContentError::None;
}

ContentError checkObject(const pb::BoardObject& object) {
    return checkProps(object.props());
}

ContentError checkStrokeProgress(const pb::StrokeProgress& frame) {
    if (const auto e = checkRun(frame.points(), frame.prev_tail()); e != ContentError::None) return e;
    const int points = frame.points_size() / 2;
    if (!perPointFits(frame.t_ms_size(), points) || !perPointFits(frame.pressure_size(), points))
        return ContentError::PerPointMismatch;
    return checkProps(frame.style());
}

ContentError checkLaser(const pb::Laser& frame) {
    return checkRun(frame.points(), frame.prev_tail());
}

ContentError checkTextDraft(const pb::TextDraft& frame) {
    return checkProps(frame.props());
}

OpCheck checkOp(const pb::Op& op) {
    ContentError error = ContentError::None;
    switch (op.kind_case()) {
    case pb::Op::KIND_NOT_SET:
        return {OpVerdict::UnknownKind, ContentError::None};
    case pb::Op::kAddObject:
        error = checkObject(op.add_object().object());
        break;
    case pb::Op::kSetProps:
        error = checkProps(op.set_props().props());
        break;
    case pb::Op::kTransformObjects:
        if (!transformWithinLimits(op.transform_objects())) error = ContentError::TransformOutOfLimits;
        break;
    // Kinds other than the three above, such as a delete, have no content checked here and get
    // Apply.
    default:
        break;
    }
    if (error != ContentError::None) return {OpVerdict::Invalid, error};
    return {OpVerdict::Apply, ContentError::None};
}

} // namespace vl::board::proto
