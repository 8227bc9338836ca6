#pragma once
// What the benchmarks that time themselves against an anchor in the same iteration share:
// the whole process's CPU time (work on other threads included), each side's times, and
// the counters giving the medians of both sides and their ratios.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

// The CPU time of the whole process (every thread) so far, in milliseconds.
inline double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One side's wall-clock and process CPU times, one of each an iteration, in milliseconds.
struct SideTimes {
    std::vector<double> wall, cpu;

    // Runs `work` timed; gives what it gives.
    template <class Work>
    auto time(Work &&work)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMs();
        struct Record {
            SideTimes &side;
            QElapsedTimer &timer;
            double cpuStart;
            ~Record()
            {
                side.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
                side.cpu.push_back(processCpuMs() - cpuStart);
            }
        } record{*this, timer, cpuStart};
        return work();
    }
};

// The counters "ms", "cpu_ms", "<anchor>_ms", "<anchor>_cpu_ms" (medians), "ratio" and
// "cpu_ratio" (ours over the anchor's).
inline void setAnchorCounters(benchmark::State &state, const SideTimes &ours, const SideTimes &anchor, const std::string &name)
{
    state.counters["ms"] = median(ours.wall);
    state.counters["cpu_ms"] = median(ours.cpu);
    state.counters[name + "_ms"] = median(anchor.wall);
    state.counters[name + "_cpu_ms"] = median(anchor.cpu);
    state.counters["ratio"] = median(ours.wall) / median(anchor.wall);
    state.counters["cpu_ratio"] = median(ours.cpu) / median(anchor.cpu);
}
