// libFuzzer entry: random bytes as a stream of downward frames, each decoded and, when it carries
// an op to apply, applied to one page. Invariants: nothing crashes, the page's seq never goes down,
// and the page stays bounded (an accepted op adds at most one object).
#include "board/model/apply_op.h"
#include "board/model/page_state.h"
#include "board/proto/frame_codec.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace vl::board;
using namespace vl::board::proto;

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

// Input: frames, each a 2-byte little-endian length then that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PageState page;
    std::size_t at = 0;
    std::size_t applied = 0;
    while (at + 2 <= size) {
        const std::size_t len = std::size_t(data[at]) | (std::size_t(data[at + 1]) << 8);
        at += 2;
        const std::size_t take = std::min(len, size - at);
        pb::ServerFrame frame;
        const FrameVerdict v = decodeServerFrame(QByteArrayView(data + at, qsizetype(take)), frame);
        at += take;
        if (!v.accepted() || !frame.has_op_broadcast() || !v.op) continue;
        const auto& b = frame.op_broadcast();
        const std::uint64_t before = page.seq;
        if (!shouldApply(page, b.seq(), false)) continue;
        if (v.op->verdict == OpVerdict::Apply) {
            applyOp(page, b.op(), b.seq(), ApplyContext{QString::fromStdString(b.uid()), 0});
            ++applied;
        } else {
            page.seq = std::max(page.seq, b.seq());
        }
        check(page.seq >= before);
        check(page.objects.size() <= applied);
    }
    return 0;
}
