// Rounding by value kind sits in the hot loops of grid fills. Measures
// RoundToKind, RoundToKindStr and FormatFloat against std::round-based
// rounding (the raw baseline) over the same values, and prints the ratio.
#include "RatioReporter.h"
#include "uMathPublic.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Built once on the first call and then shared. Every benchmark fetches it before its timed loop,
// so generation is never measured, and the fixed seed gives each of them the same numbers.
const std::vector<double>& values()
{
    static const std::vector<double> v = [] {
        std::vector<double> out;
        out.reserve(1000000);
        unsigned seed = 12345;
        for (int i = 0; i < 1000000; ++i) {
            // Relies on unsigned wrap-around. With 32-bit unsigned the first seed becomes
            // 3554416254, whose remainder 14416254 gives 4416.254.
            seed = seed * 1103515245u + 12345u;
            out.push_back((double(seed % 20000000) - 10000000.0) / 1000.0); // -10000 … 10000, 3 decimals
        }
        return out;
    }();
    return v;
}

void BM_RawRound(benchmark::State& state)
{
    const auto& v = values();
    for (auto _ : state) {
        double sum = 0;
        for (double x : v)
            sum += std::round(x * 100.0) / 100.0;
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}
BENCHMARK(BM_RawRound)->Unit(benchmark::kMillisecond);

// Same loop shape as the raw baseline, so the difference in time is what the rounding call costs.
void BM_RoundToKind(benchmark::State& state)
{
    const auto& v = values();
    for (auto _ : state) {
        double sum = 0;
        for (double x : v)
            sum += RoundToKind(vkSum, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}
BENCHMARK(BM_RoundToKind)->Unit(benchmark::kMillisecond);

void BM_RoundToKindStr(benchmark::State& state)
{
    const auto& v = values();
    for (auto _ : state) {
        qsizetype len = 0;
        // Only every tenth value is formatted, so one iteration covers 100,000 values against the
        // baseline's 1,000,000; compare by items per second, not by time per iteration.
        for (size_t i = 0; i < v.size(); i += 10)
            len += RoundToKindStr(vkSum, v[i]).size();
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size() / 10));
}
BENCHMARK(BM_RoundToKindStr)->Unit(benchmark::kMillisecond);

void BM_FormatFloat(benchmark::State& state)
{
    const auto& v = values();
    // Made outside the timed loop, so only the formatting counts.
    const QString mask = QStringLiteral("#,##0.00");
    for (auto _ : state) {
        qsizetype len = 0;
        for (size_t i = 0; i < v.size(); i += 10)
            len += FormatFloat(mask, v[i]).size();
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size() / 10));
}
BENCHMARK(BM_FormatFloat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Each pair is a benchmark and its baseline; the names must match the registered functions.
    bench::RatioReporter reporter({{"BM_RoundToKind", "BM_RawRound"}, {"BM_RoundToKindStr", "BM_RawRound"}, {"BM_FormatFloat", "BM_RawRound"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
