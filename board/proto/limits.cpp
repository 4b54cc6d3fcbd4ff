/*
 * Checks an Op's encoded size, and a TransformObjects message's id count, matrix entries, offsets
 * and scale, against the protocol limits.
 */
#include "board/proto/limits.h"

#include <cstdlib>

namespace vl::board::proto {

bool opFits(const pb::Op& op) {
    return opSizeFits(op.ByteSizeLong());
}

bool transformWithinLimits(const pb::TransformObjects& t) {
    // std::llabs widens the int32 to long long first, so INT32_MIN yields its positive magnitude
    // without overflow and compares directly with the int64 limits.
    const auto linearOk = [](std::int32_t v) { return std::llabs(v) <= kMaxTransformLinear; };
    const auto offsetOk = [](std::int32_t v) { return std::llabs(v) <= kMaxTransformOffset; };
    return t.ids_size() <= kMaxTransformIds && linearOk(t.a()) && linearOk(t.b()) && linearOk(t.c()) &&
           linearOk(t.d()) && offsetOk(t.e()) && offsetOk(t.f()) && t.scale() >= kMinTransformScale &&
           t.scale() <= kMaxTransformScale;
}

} // namespace vl::board::proto
