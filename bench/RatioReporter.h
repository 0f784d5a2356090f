#pragma once
// Google Benchmark's console table, then each benchmark's time per call beside its raw
// baseline's from the same run and the ratio of the two.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Each pair is {benchmark, its raw baseline}, by benchmark name.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end() && it->second.value > 0)
                m_ns[r.benchmark_name()] = 1e9 / it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, base] : m_pairs) {
            if (!m_ns.count(name) || !m_ns.count(base))
                continue;
            std::printf("%-18s %8.2f ns/call   %-18s %8.2f ns/call   ratio %5.1fx\n", name.c_str(), m_ns[name],
                        base.c_str(), m_ns[base], m_ns[name] / m_ns[base]);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_ns;
};

} // namespace bench
