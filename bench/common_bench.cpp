// Hot helpers of lists and search: accent-free text, name ordering, school time, text lookup.
#include "common/name_order.h"
#include "common/plain_text.h"
#include "common/school_time.h"
#include "text/tables.h"
#include "text/text_table.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Builds n full names by cycling three fixed lists at different rates; for example i = 25 gives
// family[1], middle[3] and given[8]. The given name only changes every 3 indices, so many entries
// share a given name.
QStringList classNames(int n) {
    static const char* family[] = {"Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Đặng", "Bùi", "Đỗ"};
    static const char* middle[] = {"Thị", "Văn", "Ngọc", "Minh", "Đức", "Thu"};
    static const char* given[] = {"Huyền", "Anh", "Bình", "Đức", "Lan", "Mai", "Nam", "Yến", "Ánh", "Ổn"};
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(family[i % 8]), QString::fromUtf8(middle[(i / 8) % 6]),
                                              QString::fromUtf8(given[(i / 3) % 10]));
    return out;
}

void BM_Plain(benchmark::State& state) {
    const QString name = QStringLiteral("Đặng Thị Ngọc Huyền — Kiểm tra và vào lớp");
    for (auto _ : state) benchmark::DoNotOptimize(vl::plain(name));
}
BENCHMARK(BM_Plain);

void BM_SortClassByGivenName(benchmark::State& state) {
    const QStringList names = classNames(int(state.range(0)));
    for (auto _ : state) {
        // Each pass sorts a fresh copy, so it always starts from the same unsorted order instead
        // of input already sorted by the previous pass; the copy's cost is timed along with the
        // sort.
        QStringList copy = names;
        std::sort(copy.begin(), copy.end(), vl::byGivenNameThenFullName);
        benchmark::DoNotOptimize(copy);
    }
}
// 30 and 300 are the list sizes, read back as state.range(0).
BENCHMARK(BM_SortClassByGivenName)->Arg(30)->Arg(300);

void BM_SchoolDayAndClock(benchmark::State& state) {
    // Fixed starting value, so every run sees the same sequence of inputs.
    qint64 t = 1'790'000'000'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vl::schoolDay(t));
        benchmark::DoNotOptimize(vl::clockText(t));
        // Moving t on each pass gives the two calls a different input every time rather than one
        // repeated value.
        t += 61'000;
    }
}
BENCHMARK(BM_SchoolDayAndClock);

void BM_TextLookupWithParams(benchmark::State& state) {
    const vl::TextTable& table = vl::roomTable(vl::Language::VI);
    // Supplies the "name" parameter that the looked-up text takes.
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Huyền")}};
    for (auto _ : state) benchmark::DoNotOptimize(table.t(QStringLiteral("shareSrcWindow"), params));
}
BENCHMARK(BM_TextLookupWithParams);

} // namespace

int main(int argc, char** argv) {
    // Created before any benchmark runs and kept alive until main returns, so the Qt code being
    // timed has an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
