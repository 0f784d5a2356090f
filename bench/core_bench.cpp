// Rounding by value kind sits in the hot loops of grid fills. Measures
// RoundToKind, RoundToKindStr and FormatFloat against std::round-based
// rounding (the raw baseline) over the same values, and prints the ratio.
#include "uMathPublic.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const std::vector<double>& values()
{
    static const std::vector<double> v = [] {
        std::vector<double> out;
        out.reserve(1000000);
        unsigned seed = 12345;
        for (int i = 0; i < 1000000; ++i) {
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
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}
BENCHMARK(BM_RawRound)->Unit(benchmark::kMillisecond);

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

// Prints ns per call of each benchmark and its ratio to the raw baseline.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it == r.counters.end() || it->second.value <= 0)
                continue;
            const double ns = 1e9 / it->second.value;
            if (r.benchmark_name() == "BM_RawRound")
                m_baseline = ns;
            m_results.emplace_back(r.benchmark_name(), ns);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, ns] : m_results)
            std::printf("%-20s %8.1f ns/call   ratio to raw std::round: %6.1fx\n", name.c_str(), ns,
                        m_baseline > 0 ? ns / m_baseline : 0.0);
    }

private:
    double m_baseline = 0;
    std::vector<std::pair<std::string, double>> m_results;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
