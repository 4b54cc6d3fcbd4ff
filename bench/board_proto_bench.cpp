// Decoding a realistic stream of board op frames: the bare protobuf parse (the floor that
// applying ops to the model is compared with) and the checked decoder on top of it.
#include "board/proto/frame_codec.h"
#include "board/proto/points_codec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace vl::board::proto;

// The result has 36 characters with dashes at positions 8, 13, 18 and 23 and random hex elsewhere.
std::string uuid(std::mt19937& rng) {
    static const char hex[] = "0123456789abcdef";
    std::string s(36, '-');
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23) s[i] = hex[rng() % 16];
    return s;
}

// A hand-drawn stroke: a smooth walk with small steps, delta-coded as the ink core sends it.
void fillStroke(pb::ObjectProps* props, std::mt19937& rng, int points) {
    std::vector<WirePoint> walk;
    walk.reserve(std::size_t(points));
    // The walk starts at x below 16000 and y below 9000. Each point changes the step by -2..+2, so
    // dx=8 becomes 6..10 and the path bends smoothly.
    WirePoint p{std::int32_t(rng() % 16000), std::int32_t(rng() % 9000)};
    int dx = 8;
    int dy = 3;
    for (int i = 0; i < points; ++i) {
        dx += int(rng() % 5) - 2;
        dy += int(rng() % 5) - 2;
        p.x += dx;
        p.y += dy;
        walk.push_back(p);
    }
    // The absolute points are delta-coded with encodeDeltas before being stored in the props.
    assignTo(props->mutable_points(), *encodeDeltas(walk));
}

// kind picks the op: 0..49 stroke, 50..59 highlight, 60..69 text, 70..79 set_props, 80..87 delete,
// 88..94 transform and 95..99 set_view. Every op names the same page.
pb::Op randomOp(std::mt19937& rng, const std::vector<std::string>& ids) {
    pb::Op op;
    op.set_op_id(uuid(rng));
    op.set_client_seq(rng() % 1000);
    op.set_base_seq(rng() % 100000);
    op.set_page_id("7c1e4a52-93f0-4c1b-9a57-1f0b2d5e8c41");
    op.set_sent_ms(1700000000000ull + rng() % 1000000);
    const unsigned kind = rng() % 100;
    if (kind < 60) {  // ink: most of a lesson's traffic
        auto* object = op.mutable_add_object()->mutable_object();
        object->set_id(uuid(rng));
        object->set_type(kind < 50 ? pb::OBJECT_TYPE_STROKE : pb::OBJECT_TYPE_HIGHLIGHT);
        object->set_z_key("a0" + std::to_string(rng() % 10000));
        object->set_uid("u-" + std::to_string(rng() % 40));
        object->mutable_props()->set_color("blue");
        object->mutable_props()->set_size(4);
        // A stroke gets 20..219 points.
        fillStroke(object->mutable_props(), rng, 20 + int(rng() % 200));
    } else if (kind < 70) {
        auto* object = op.mutable_add_object()->mutable_object();
        object->set_id(uuid(rng));
        object->set_type(pb::OBJECT_TYPE_TEXT);
        object->set_z_key("a1" + std::to_string(rng() % 10000));
        auto* props = object->mutable_props();
        props->set_text("Bài 3: Tính diện tích hình chữ nhật có chiều dài 12 cm, chiều rộng 5 cm.");
        props->set_font_size(30);
        props->add_points(int(rng() % 16000));
        props->add_points(int(rng() % 9000));
    } else if (kind < 80) {
        auto* set = op.mutable_set_props();
        // Ops that edit or delete name one of the 200 ids made in opStream.
        set->set_id(ids[rng() % ids.size()]);
        set->mutable_props()->set_color("red");
        // The rotation falls in -17999..18000.
        set->mutable_props()->set_rotation(int(rng() % 36000) - 17999);
    } else if (kind < 88) {
        op.mutable_delete_()->set_id(ids[rng() % ids.size()]);
    } else if (kind < 95) {
        auto* t = op.mutable_transform_objects();
        for (int i = 0; i < 1 + int(rng() % 8); ++i) t->add_ids(ids[rng() % ids.size()]);
        t->set_a(1000000);
        t->set_d(1000000);
        // e and f fall in -1000..999, while a, d and scale are all set to the same value.
        t->set_e(int(rng() % 2000) - 1000);
        t->set_f(int(rng() % 2000) - 1000);
        t->set_scale(1000000);
    } else {
        auto* view = op.mutable_set_view()->mutable_view();
        view->set_x(int(rng() % 8000));
        view->set_y(int(rng() % 4500));
        // The zoom falls in 1000..3999.
        view->set_zoom(1000 + rng() % 3000);
    }
    return op;
}

const std::vector<std::string>& opStream() {
    // The stream is built once per process from a fixed seed, so both parse benchmarks decode the
    // same 2000 frames.
    static const std::vector<std::string> frames = [] {
        std::mt19937 rng(20240917);
        std::vector<std::string> ids;
        for (int i = 0; i < 200; ++i) ids.push_back(uuid(rng));
        std::vector<std::string> out;
        // Each frame is an op broadcast with seq 1..2000, one of 40 senders and a server timestamp
        // one second apart.
        for (int seq = 1; seq <= 2000; ++seq) {
            pb::ServerFrame frame;
            auto* b = frame.mutable_op_broadcast();
            b->set_seq(std::uint64_t(seq));
            b->set_uid("u-" + std::to_string(rng() % 40));
            b->mutable_server_ts()->set_seconds(1700000000 + seq);
            *b->mutable_op() = randomOp(rng, ids);
            out.push_back(frame.SerializeAsString());
        }
        return out;
    }();
    return frames;
}

std::int64_t streamBytes(const std::vector<std::string>& frames) {
    std::int64_t n = 0;
    for (const auto& f : frames) n += std::int64_t(f.size());
    return n;
}

void BM_BareParseOpStream(benchmark::State& state) {
    const auto& frames = opStream();
    // One message is reused across parses, as in the checked decoder benchmark, so both compare
    // the same work.
    pb::ServerFrame frame;
    for (auto _ : state) {
        for (const std::string& bytes : frames) {
            benchmark::DoNotOptimize(frame.ParseFromArray(bytes.data(), int(bytes.size())));
        }
    }
    // Items and bytes count the whole stream once per iteration.
    state.SetItemsProcessed(state.iterations() * std::int64_t(frames.size()));
    state.SetBytesProcessed(state.iterations() * streamBytes(frames));
}
BENCHMARK(BM_BareParseOpStream);

void BM_DecodeServerFrameOpStream(benchmark::State& state) {
    const auto& frames = opStream();
    pb::ServerFrame frame;
    for (auto _ : state) {
        for (const std::string& bytes : frames) {
            // The verdict is kept from being optimised away, so the checks after the parse are
            // timed too.
            const FrameVerdict v = decodeServerFrame(QByteArrayView(bytes.data(), qsizetype(bytes.size())), frame);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(frames.size()));
    state.SetBytesProcessed(state.iterations() * streamBytes(frames));
}
BENCHMARK(BM_DecodeServerFrameOpStream);

void BM_EncodeStrokePiece(benchmark::State& state) {
    std::mt19937 rng(7);
    std::vector<WirePoint> walk;
    // The 600-point stroke is built once outside the timing: x steps by 7 and y stays within 4000
    // plus or minus 4.
    for (int i = 0; i < 600; ++i) walk.push_back({std::int32_t(i * 7), std::int32_t(4000 + int(rng() % 9) - 4)});
    for (auto _ : state) benchmark::DoNotOptimize(encodeDeltas(walk));
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_EncodeStrokePiece);

} // namespace

BENCHMARK_MAIN();
