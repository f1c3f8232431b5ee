// The benchmark binary's entry: runs the registered benchmarks (Google Benchmark flags), or, with
// `--summary REPORT.json`, prints each figure of a JSON report next to its target.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/BenchTargets.h"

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
    std::printf("%-48s %-14s %-24s %s\n", "benchmark", "figure", "target", "");
    for (const auto& b : report["benchmarks"]) {
        if (b.value("run_type", "iteration") == "aggregate") continue;
        std::string name = b.value("name", "?");
        const cv::bench::Target* t = cv::bench::TargetFor(name);
        std::string target = t ? std::string(t->atMost ? "<= " : ">= ") + Figure(t->limit, t->unit) : "-";
        if (b.value("error_occurred", false)) {
            std::printf("%-48s %-14s %-24s skipped: %s\n", name.c_str(), "-", target.c_str(),
                        b.value("error_message", "").c_str());
            ++skipped;
            continue;
        }
        double v = 0;
        const char* unit = "ms";
        if (t && t->counter) {
            v = b.value(t->counter, 0.0);
            unit = t->unit;
        } else {
            v = Milliseconds(b);
        }
        std::string verdict;
        if (t) {
            bool ok = t->atMost ? v <= t->limit : v >= t->limit;
            verdict = ok ? "met" : "MISSED";
            ++(ok ? met : missed);
        }
        std::printf("%-48s %-14s %-24s %s\n", name.c_str(), Figure(v, unit).c_str(), target.c_str(),
                    verdict.c_str());
    }
    std::printf("targets: %d met, %d missed; %d benchmark(s) skipped\n", met, missed, skipped);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--summary") == 0) return Summary(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
