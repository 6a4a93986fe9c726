#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Each benchmark keeps its single measurements, reports their median (Google Benchmark itself
// reports means) and, where it has one, the median of its floor measured in the same run.
namespace BenchSupport {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class Samples {
public:
    void add(double seconds) { m_values.push_back(seconds); }
    bool empty() const { return m_values.empty(); }
    double median() const {
        if (m_values.empty())
            return 0.0;
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const size_t mid = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
    }

private:
    std::vector<double> m_values;
};

// The figures printed after all benchmarks have run, one line per figure in the order first run
// (a figure run again replaces its line).
inline std::vector<std::pair<std::string, std::string>>& summaryLines() {
    static std::vector<std::pair<std::string, std::string>> lines;
    return lines;
}

inline void setSummaryLine(const std::string& figure, const std::string& line) {
    for (auto& entry : summaryLines())
        if (entry.first == figure) {
            entry.second = line;
            return;
        }
    summaryLines().emplace_back(figure, line);
}

inline std::string formatSeconds(double seconds) {
    char text[32];
    if (seconds >= 1.0)
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

// What a figure is held to: at most maxRatio times its floor, and/or within [lowest, highest] seconds.
struct Limits {
    double maxRatio = 0.0; // 0: no ratio limit
    double lowest = 0.0;
    double highest = 0.0; // 0: no bounds
};

// Reports the median of a figure as a counter and as a summary line; the floor, when given, is the
// same work done the plainest way, measured in the same run.
inline void report(benchmark::State& state, const std::string& figure, const Samples& subject, const Limits& limits,
                   const std::string& floorName = std::string(), const Samples* floor = nullptr,
                   const std::string& counterSuffix = std::string()) {
    const double s = subject.median();
    state.counters["median_s"] = s;
    std::string line = figure + ": median " + formatSeconds(s);
    bool ok = true;
    if (floor && !floor->empty()) {
        const double f = floor->median();
        const double ratio = f > 0.0 ? s / f : 0.0;
        state.counters["floor_median_s" + counterSuffix] = f;
        state.counters["ratio" + counterSuffix] = ratio;
        char text[64];
        std::snprintf(text, sizeof text, ", ratio %.2f", ratio);
        line += "; floor (" + floorName + "): median " + formatSeconds(f) + text;
        if (limits.maxRatio > 0.0) {
            std::snprintf(text, sizeof text, " (at most %.2f)", limits.maxRatio);
            line += text;
            ok = ok && ratio <= limits.maxRatio;
        }
    }
    if (limits.highest > 0.0) {
        line += limits.lowest > 0.0
                    ? "; bounds " + formatSeconds(limits.lowest) + " to " + formatSeconds(limits.highest)
                    : "; at most " + formatSeconds(limits.highest);
        ok = ok && s >= limits.lowest && s <= limits.highest;
    }
    line += ok ? "  [ok]" : "  [NOT MET]";
    setSummaryLine(figure, line);
}

inline void printSummary() {
    if (summaryLines().empty())
        return;
    std::printf("\nMedians, each against its floor (measured in this run) or its bounds:\n");
    for (const auto& [name, line] : summaryLines())
        std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
}

// Runs the registered benchmarks and prints the summary; argc/argv may still hold our own flags,
// which benchmark::Initialize leaves alone.
inline int runAll(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

} // namespace BenchSupport
