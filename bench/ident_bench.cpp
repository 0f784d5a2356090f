// GetSysConfig and CheckRight are asked in paint, grid and key handlers. Measures a million calls
// of each against its raw baseline in the same run (a plain bool-array read; a character compare
// on the rights string) and prints the ratio.
#include "RatioReporter.h"
#include "uDataModule.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Calls in one pass over the list; one benchmark iteration is one full pass.
constexpr int kCalls = 1000000;

// Item numbers and right modules in a scattered order, some outside the valid range.
const std::vector<int>& items()
{
    // Built once, on the first call, so each benchmark reads the same sequence. They fetch it
    // before their timed loop, which keeps the building out of the figures.
    static const std::vector<int> v = [] {
        std::vector<int> out;
        out.reserve(kCalls);
        unsigned seed = 7;
        for (int i = 0; i < kCalls; ++i) {
            // Unsigned arithmetic wraps at 32 bits, and the fixed seed makes runs repeatable: 7
            // becomes 3429651764, whose remainder by 310 gives 244 as the first item.
            seed = seed * 1103515245u + 12345u;
            out.push_back(int(seed % 310));   // 0 … 309
        }
        return out;
    }();
    return v;
}

void BM_RawArrayRead(benchmark::State& state)
{
    // 310 entries, one for each value items() can yield, so the read needs no bounds check.
    static bool raw[310] = {};
    for (int i = 0; i < 310; i += 3)
        raw[i] = true;
    const auto& v = items();
    for (auto _ : state) {
        int on = 0;
        for (int item : v)
            on += raw[item];
        // Keeps the compiler from dropping the loop as unused work.
        benchmark::DoNotOptimize(on);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_RawArrayRead)->Unit(benchmark::kMillisecond);

void BM_GetSysConfig(benchmark::State& state)
{
    // Fills the cache directly, before timing: entries 1, 4, … 298 are on.
    for (int i = 1; i <= 300; i += 3)
        SysConfigCache[i] = true;
    const auto& v = items();
    for (auto _ : state) {
        int on = 0;
        for (int item : v)
            on += GetSysConfig(item);
        benchmark::DoNotOptimize(on);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_GetSysConfig)->Unit(benchmark::kMillisecond);

QString rightsString()
{
    // '1' at even zero-based positions, '0' at odd ones.
    QString s(8000, QLatin1Char('0'));
    for (int i = 0; i < s.size(); i += 2)
        s[i] = QLatin1Char('1');
    return s;
}

void BM_RawStringIndex(benchmark::State& state)
{
    const QString rights = rightsString();
    const auto& v = items();
    for (auto _ : state) {
        int on = 0;
        for (int module : v) {
            // One-based position: module 0 gives 1198, a '0'; module 1 gives 1205, a '1'. The
            // largest, 3361 for module 309, still lies within the 8000 characters.
            const int p = (module + 171) * 7 + 1;
            on += p <= rights.size() && rights.at(p - 1) == QLatin1Char('1');
        }
        benchmark::DoNotOptimize(on);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_RawStringIndex)->Unit(benchmark::kMillisecond);

void BM_CheckRight(benchmark::State& state)
{
    // Written through the global pointer, so main must have set DataModule1 before the benchmarks
    // run.
    DataModule1->OperatorID = QStringLiteral("00001");
    DataModule1->LimitString = rightsString();
    const auto& v = items();
    for (auto _ : state) {
        int on = 0;
        for (int module : v)
            on += CheckRight(module + 171, 1, false);
        benchmark::DoNotOptimize(on);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_CheckRight)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TDataModule1 dm;
    DataModule1 = &dm;
    benchmark::Initialize(&argc, argv);
    // Each pair is a benchmark and its baseline, spelled as the functions registered with
    // BENCHMARK; renaming one means changing it here too.
    bench::RatioReporter reporter({{"BM_GetSysConfig", "BM_RawArrayRead"}, {"BM_CheckRight", "BM_RawStringIndex"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Cleared while dm still exists, so the global never points at a destroyed object.
    DataModule1 = nullptr;
    return 0;
}
