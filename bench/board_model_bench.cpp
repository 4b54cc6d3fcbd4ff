// Board document model: applying ops to a page and loading a page snapshot.
#include "board/model/op_builders.h"
#include "board/model/page_slots.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace vl::board;

// Every op and the snapshot slot use this one page id.
const QString kPage = QStringLiteral("page");

// Each stroke gets the id "obj-n" and zKey "0k" plus n padded to eight digits, for example n=42
// gives "0k00000042", so zKeys sort by n. Each point pushes an x in 0..900 and a y in 0..450, so
// 40 points fill 80 entries.
BObject strokeObject(int n, std::mt19937& rng, int points)
{
    std::uniform_int_distribution<int> coord(0, 9000);
    BObject object;
    object.id = QStringLiteral("obj-%1").arg(n);
    object.type = ObjectType::Stroke;
    object.zKey = QStringLiteral("0k%1").arg(n, 8, 10, QLatin1Char('0'));
    object.props.color = QStringLiteral("blue");
    object.props.size = 4;
    for (int i = 0; i < points; ++i) {
        object.props.points.push_back(coord(rng) / 10.0);
        object.props.points.push_back(coord(rng) / 20.0);
    }
    return object;
}

// A class's worth of traffic: strokes added, recoloured, moved, reordered and erased.
std::vector<pb::Op> mixedOps(int count)
{
    // A fixed seed gives the same op list on every run.
    std::mt19937 rng(7);
    std::vector<pb::Op> ops;
    ops.reserve(count);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const int roll = static_cast<int>(rng() % 100);
        // The id is drawn from every object made so far, including ones an earlier op deleted.
        const QString someId = QStringLiteral("obj-%1").arg(made > 0 ? static_cast<int>(rng() % made) : 0);
        // The roll splits ops into 50% add, 20% recolour, 15% move, 10% reorder and 5% delete. The
        // first op is always an add, since no id exists yet.
        if (roll < 50 || made == 0) {
            ops.push_back(addObjectOp(kPage, strokeObject(made++, rng, 40)));
        } else if (roll < 70) {
            BProps props;
            props.color = QStringLiteral("red");
            ops.push_back(setPropsOp(kPage, someId, props));
        } else if (roll < 85) {
            ops.push_back(transformObjectsOp(kPage, {someId}, pureMove(1.5, -2)));
        } else if (roll < 95) {
            // "1z" keys sort after every "0k" key, so a reordered object moves above all strokes
            // not yet reordered.
            ops.push_back(reorderOp(kPage, someId, QStringLiteral("1z%1").arg(i)));
        } else {
            ops.push_back(deleteOp(kPage, someId));
        }
    }
    return ops;
}

void BM_ApplyOps(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<pb::Op> ops = mixedOps(count);
    for (auto _ : state) {
        // Each iteration starts from an empty page with seq counting 1..count, so every pass
        // applies the same work.
        PageState page;
        std::uint64_t seq = 0;
        for (const pb::Op& op : ops)
            benchmark::DoNotOptimize(applyOp(page, op, ++seq));
        benchmark::DoNotOptimize(page.objects.size());
    }
    state.SetItemsProcessed(state.iterations() * count); // ops per second
}
BENCHMARK(BM_ApplyOps)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LoadSnapshot(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::mt19937 rng(11);
    pb::PageSnapshot snapshot;
    snapshot.set_page_id("page");
    snapshot.set_seq(123456);
    for (int i = 0; i < count; ++i)
        *snapshot.add_objects() = objectToWire(strokeObject(i, rng, 60), QStringLiteral("student-%1").arg(i % 30));
    const std::string bytes = snapshot.SerializeAsString();
    PageSlot slot;
    slot.id = kPage;
    for (auto _ : state) {
        pb::PageSnapshot parsed;
        // Parsing sits inside the loop, so the time covers the protobuf parse as well as building
        // the page.
        parsed.ParseFromString(bytes);
        std::map<QString, QString> owners;
        PageState page = pageFromSnapshot(parsed, slot, &owners);
        benchmark::DoNotOptimize(page.objects.size());
    }
    state.SetItemsProcessed(state.iterations() * count); // objects per second
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadSnapshot)->Arg(3'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
