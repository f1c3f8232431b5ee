// The benchmark binary's entry: runs the registered benchmarks (Google Benchmark flags), or, with
// `--summary REPORT.json`, prints each figure of a JSON report next to its target.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTargets.h"
#include "bench/SoakMain.h"

namespace {

// A figure in milliseconds per iteration, whatever unit the report used.
double Milliseconds(const nlohmann::json& b) {
    std::string unit = b.value("time_unit", "ns");
    double t = b.value("real_time", 0.0);
    if (unit == "ns") return t / 1e6;
    if (unit == "us") return t / 1e3;
    if (unit == "s") return t * 1e3;
    return t;
}

// Three or four significant digits; times under 0.1 ms in microseconds.
std::string Figure(double v, const char* unit) {
    if (std::strcmp(unit, "ms") == 0 && v < 0.1) {
        v *= 1e3;
        unit = "us";
    }
    char buf[64];
    int decimals = v >= 100 ? 0 : v >= 10 ? 1 : v >= 1 ? 2 : 3;
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, v, unit);
    return buf;
}

// A time as a share of the 60 Hz frame budget.
std::string OfBudget(double ms) {
    double r = ms / cv::bench::kFrameBudgetMs;
    char buf[32];
    if (r < 1)
        std::snprintf(buf, sizeof buf, "%.2f%%", r * 100);
    else
        std::snprintf(buf, sizeof buf, "%.1fx", r);
    return buf;
}

// The cost of one more traffic car between consecutive car counts of the gunfight frame, and whether the
// largest step stays within kLinearSlack of the per-car cost of the steps below it.
void PerCarRows(const std::map<int, double>& msByCars, int& met, int& missed) {
    if (msByCars.size() < 3) return;
    std::vector<std::pair<int, double>> pts(msByCars.begin(), msByCars.end());
    auto perCarUs = [&](size_t a, size_t b) {
        return (pts[b].second - pts[a].second) / double(pts[b].first - pts[a].first) * 1e3;
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        std::string label = "  per car, " + std::to_string(pts[i - 1].first) + " to " +
                            std::to_string(pts[i].first) + " cars";
        std::printf("%-48s %-14s\n", label.c_str(), Figure(perCarUs(i - 1, i), "us").c_str());
    }
    size_t last = pts.size() - 1;
    double base = perCarUs(0, last - 1), top = perCarUs(last - 1, last);
    double limit = base * cv::bench::kLinearSlack;
    bool ok = top <= limit;
    ++(ok ? met : missed);
    char target[64];
    std::snprintf(target, sizeof target, "<= %.2f x %s", cv::bench::kLinearSlack, Figure(base, "us").c_str());
    std::string label = "  linear growth: per car, " + std::to_string(pts[last - 1].first) + " to " +
                        std::to_string(pts[last].first);
    std::printf("%-48s %-14s %-24s %-12s %s\n", label.c_str(), Figure(top, "us").c_str(), target, "",
                ok ? "met" : "MISSED");
}

int Summary(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the benchmark report %s\n", path);
        return 1;
    }
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.contains("benchmarks")) {
        std::fprintf(stderr, "%s is not a Google Benchmark JSON report\n", path);
        return 1;
    }
    int met = 0, missed = 0, skipped = 0;
    std::map<int, double> gunfight; // traffic cars -> ms per frame
    std::printf("%-48s %-14s %-24s %-12s %s\n", "benchmark", "figure", "target", "of 16.7 ms", "");
    for (const auto& b : report["benchmarks"]) {
        if (b.value("run_type", "iteration") == "aggregate") continue;
        std::string name = b.value("name", "?");
        const cv::bench::Target* t = cv::bench::TargetFor(name);
        std::string target = t ? std::string(t->atMost ? "<= " : ">= ") + Figure(t->limit, t->unit) : "-";
        if (b.value("error_occurred", false)) {
            std::printf("%-48s %-14s %-24s %-12s skipped: %s\n", name.c_str(), "-", target.c_str(), "",
                        b.value("error_message", "").c_str());
            ++skipped;
            continue;
        }
        double v = 0;
        const char* unit = "ms";
        if (t && t->counter) {
            v = b.value(t->counter, 0.0);
            unit = t->unit;
        } else if (!t && b.contains("x_realtime")) {
            v = b.value("x_realtime", 0.0);
            unit = "x real time";
        } else {
            v = Milliseconds(b);
        }
        const std::string family = "BM_GunfightSimulationFrame/cars:";
        bool perFrame = name.rfind(family, 0) == 0 || name.rfind("BM_RenderedFrame", 0) == 0;
        if (name.rfind(family, 0) == 0) gunfight[std::atoi(name.c_str() + family.size())] = Milliseconds(b);
        std::string verdict;
        if (t) {
            bool ok = t->atMost ? v <= t->limit : v >= t->limit;
            verdict = ok ? "met" : "MISSED";
            ++(ok ? met : missed);
        }
        // Times with a goal, and frame times, against the frame budget.
        std::string budget = std::strcmp(unit, "ms") == 0 && (t || perFrame) ? OfBudget(v) : "";
        std::printf("%-48s %-14s %-24s %-12s %s\n", name.c_str(), Figure(v, unit).c_str(), target.c_str(),
                    budget.c_str(), verdict.c_str());
    }
    PerCarRows(gunfight, met, missed);
    std::printf("targets: %d met, %d missed; %d benchmark(s) skipped\n", met, missed, skipped);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--summary") == 0) return Summary(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--soak") == 0) {
        long levels = argc >= 3 ? std::atol(argv[2]) : 1000;
        if (levels <= 0) {
            std::fprintf(stderr, "usage: cashvan_bench --soak [LEVELS]   (LEVELS > 0, default 1000)\n");
            return 2;
        }
        return cv::bench::RunSoak(levels, cv::bench::kSoakMaxGrowthMB);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
