#pragma once
// The console output of a benchmark that is measured against something in the same run,
// followed by a table of each compared case's median time over its anchor's median time
// (another case of the run) or over a goal, in wall-clock and in CPU time (on a shared
// machine the CPU ratio is the steadier one). With repetitions the median run of each side
// counts, so that a disk flush landing in one run of one side does not decide the ratio.

#include "bench/BenchAnchor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orv::bench {

// A case measured against another case of the run (`anchor`), or, without one, against
// `goalMs` milliseconds in wall-clock and in CPU time.
struct Comparison {
    std::string label; // the row's name in the table
    std::string measured, anchor;
    double goalMs = 0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Comparison> comparisons)
        : ConsoleReporter(OO_Tabular), m_comparisons(std::move(comparisons))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            // In milliseconds whatever unit the case is shown in.
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Times &t = m_times[r.run_name.function_name];
            t.wall.push_back(r.GetAdjustedRealTime() * toMs);
            t.cpu.push_back(r.GetAdjustedCPUTime() * toMs);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %11s %11s %8s %11s %11s %8s\n", "case (ms, medians)", "wall", "anchor", "ratio", "CPU",
                    "anchor", "ratio");
        for (const Comparison &c : m_comparisons) {
            const auto measured = m_times.find(c.measured);
            if (measured == m_times.end())
                continue;
            const double w = ::median(measured->second.wall), cpu = ::median(measured->second.cpu);
            double aw = c.goalMs, acpu = c.goalMs;
            if (!c.anchor.empty()) {
                const auto anchor = m_times.find(c.anchor);
                if (anchor == m_times.end())
                    continue;
                aw = ::median(anchor->second.wall);
                acpu = ::median(anchor->second.cpu);
            }
            std::printf("%-32s %11.2f %11.2f %7.2fx %11.2f %11.2f %7.2fx%s\n", c.label.c_str(), w, aw, w / aw, cpu,
                        acpu, cpu / acpu, c.anchor.empty() ? "  (anchor: the goal)" : "");
        }
    }

private:
    struct Times {
        std::vector<double> wall, cpu;
    };
    std::vector<Comparison> m_comparisons;
    std::map<std::string, Times> m_times;
};

} // namespace orv::bench
