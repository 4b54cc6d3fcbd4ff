// libFuzzer entry: random bytes as a downward frame through the frame decoder.
// Invariants checked: a frame that is not accepted leaves the output empty; an accepted frame
// re-encodes and decodes to the same verdict; decoded point lists of accepted frames are sound.
#include "board/proto/frame_codec.h"
#include "board/proto/points_codec.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace vl::board::proto;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkPointsOfAcceptedFrame(const pb::ServerFrame& frame) {
    if (frame.has_stroke_progress()) {
        const auto& s = frame.stroke_progress();
        check(decodeRun(asSpan(s.points()), asSpan(s.prev_tail())).has_value());
    }
    if (frame.has_laser()) {
        const auto& l = frame.laser();
        check(decodeRun(asSpan(l.points()), asSpan(l.prev_tail())).has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Invalid UTF-8 in string fields is logged by the parser; the log is noise here.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pb::ServerFrame frame;
    const FrameVerdict v = decodeServerFrame(QByteArrayView(data, qsizetype(size)), frame);
    if (!v.accepted()) {
        check(frame.ByteSizeLong() == 0);
        return 0;
    }
    check(frame.kind_case() != pb::ServerFrame::KIND_NOT_SET);
    checkPointsOfAcceptedFrame(frame);

    std::string again;
    check(frame.SerializeToString(&again));
    pb::ServerFrame second;
    const FrameVerdict w = decodeServerFrame(QByteArrayView(again.data(), qsizetype(again.size())), second);
    check(w.accepted());
    check(w.op.has_value() == v.op.has_value());
    if (v.op) check(w.op->verdict == v.op->verdict);
    return 0;
}
