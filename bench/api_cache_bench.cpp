// The normalised cache on the two answers screens write and read most: a 40-student roster
// (ClassroomRoster) and a 30-lesson day (ClassroomMyDay). Data from bench/apollo/cache_data.json,
// which bench/apollo/cache_bench.mjs runs through @apollo/client's InMemoryCache for comparison.
//
// A round is one write of the answer followed by one read of the operation, as the cached
// client does with every answer.
// - Same: the same answer every round (the writes find nothing changed).
// - SameReparsed: the same answer from two separate parses in turn, as answers come from the
//   network: equal, but sharing no storage with what was written before.
// - Alternating: answers "a" and "b" in turn, so every round stores changes.
//   In both, the read right after the write is answered by the data just written.
// - AlternatingTypenames: the shared data as is, with __typename on objects that do not select
//   it, so the written data is not the read's answer and every read walks the records.
// - WriteOnly / ReadOnly: one half of an alternating round timed alone; the read is cold (no
//   memo: the document compiled a second time).
#include "app/api/cache/normalized_cache.h"

#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using vl::api::cache::NormalizedCache;

struct Answer {
    QJsonObject variables;
    QJsonObject data;
};
struct Pair {
    Answer a, b;
};

QJsonObject benchData() {
    static const QJsonObject data = [] {
        QFile file(QStringLiteral(VELINORA_CACHE_BENCH_DATA));
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", VELINORA_CACHE_BENCH_DATA);
            std::exit(1);
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return data;
}

// The answers as the server sends them to this client: the shared data carries __typename on
// every object (the other client adds it to every selection); this client's documents select it
// only where the cache needs it, so the server's answer to them has exactly their selections.
Pair pairOf(const char* name, const QString& operation, bool asShared = false) {
    const QJsonObject entry = benchData().value(QLatin1String(name)).toObject();
    const auto answer = [&](const char* which) {
        const QJsonObject o = entry.value(QLatin1String(which)).toObject();
        NormalizedCache projector;
        const QJsonObject variables = o.value("variables").toObject();
        if (asShared) return Answer{variables, o.value("data").toObject()};
        projector.write(operation, variables, o.value("data").toObject());
        const auto projected = projector.read(operation, variables);
        if (!projected) {
            fprintf(stderr, "%s.%s does not answer %s\n", name, which, qPrintable(operation));
            std::exit(1);
        }
        return Answer{variables, *projected};
    };
    return {answer("a"), answer("b")};
}

// A copy of `answer` that shares no storage with it.
Answer reparsed(const Answer& answer) {
    return {answer.variables, QJsonDocument::fromJson(QJsonDocument(answer.data).toJson()).object()};
}

void round(benchmark::State& state, const char* data, const char* operation, bool alternate, bool asShared = false,
           bool reparse = false) {
    Pair pair = pairOf(data, QString::fromLatin1(operation), asShared);
    if (reparse) pair.b = reparsed(pair.a);
    NormalizedCache cache;
    const auto op = cache.operation(QString::fromLatin1(operation));
    if (!op) {
        state.SkipWithError("unknown operation");
        return;
    }
    cache.write(op, pair.a.variables, pair.a.data);
    if (!cache.read(op, pair.a.variables)) {
        state.SkipWithError("the answer does not read back");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        const Answer& answer = (alternate || reparse) && (flip = !flip) ? pair.b : pair.a;
        cache.write(op, answer.variables, answer.data);
        auto read = cache.read(op, answer.variables);
        benchmark::DoNotOptimize(read);
    }
}

// One half of an alternating round timed alone: the write, or a cold read (the same document
// compiled a second time, so no memo serves it: every field is read from the records).
void half(benchmark::State& state, const char* data, const char* operation, bool timeWrite) {
    const Pair pair = pairOf(data, QString::fromLatin1(operation));
    NormalizedCache cache;
    const auto op = cache.operation(QString::fromLatin1(operation));
    const auto other = cache.compile(vl::api::Documents::builtIn().documentFor(QString::fromLatin1(operation)));
    bool flip = false;
    for (auto _ : state) {
        const Answer& answer = (flip = !flip) ? pair.b : pair.a;
        if (!timeWrite) state.PauseTiming();
        cache.write(op, answer.variables, answer.data);
        if (timeWrite) {
            state.PauseTiming();
        } else {
            state.ResumeTiming();
        }
        auto read = cache.read(other, answer.variables);
        benchmark::DoNotOptimize(read);
        if (timeWrite) state.ResumeTiming();
    }
}

void BM_RosterSame(benchmark::State& s) { round(s, "roster", "ClassroomRoster", false); }
void BM_RosterSameReparsed(benchmark::State& s) { round(s, "roster", "ClassroomRoster", false, false, true); }
void BM_RosterAlternating(benchmark::State& s) { round(s, "roster", "ClassroomRoster", true); }
void BM_RosterAlternatingTypenames(benchmark::State& s) { round(s, "roster", "ClassroomRoster", true, true); }
void BM_MyDaySame(benchmark::State& s) { round(s, "myDay", "ClassroomMyDay", false); }
void BM_MyDaySameReparsed(benchmark::State& s) { round(s, "myDay", "ClassroomMyDay", false, false, true); }
void BM_MyDayAlternating(benchmark::State& s) { round(s, "myDay", "ClassroomMyDay", true); }
void BM_MyDayAlternatingTypenames(benchmark::State& s) { round(s, "myDay", "ClassroomMyDay", true, true); }
void BM_RosterWriteOnly(benchmark::State& s) { half(s, "roster", "ClassroomRoster", true); }
void BM_RosterReadOnly(benchmark::State& s) { half(s, "roster", "ClassroomRoster", false); }
void BM_MyDayWriteOnly(benchmark::State& s) { half(s, "myDay", "ClassroomMyDay", true); }
void BM_MyDayReadOnly(benchmark::State& s) { half(s, "myDay", "ClassroomMyDay", false); }

BENCHMARK(BM_RosterSame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterSameReparsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterAlternating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterAlternatingTypenames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDaySame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDaySameReparsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDayAlternating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDayAlternatingTypenames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterWriteOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterReadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDayWriteOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MyDayReadOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
