// The benchmark binary's entry: runs the registered benchmarks (Google Benchmark flags), or, with
// `--summary REPORT.json`, prints each figure of a JSON report next to its target.
#include <sched.h>
#include <sys/utsname.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTargets.h"
#include "bench/SoakMain.h"

namespace {

// A figure in milliseconds per iteration, whatever unit the report used.
double Milliseconds(const nlohmann::json& b) {
    // An entry without a time_unit is read as nanoseconds, and a unit not tested here, "ms"
    // included, passes through unchanged. So 2,500,000 with no unit gives 2.5.
    std::string unit = b.value("time_unit", "ns");
    double t = b.value("real_time", 0.0);
    if (unit == "ns") return t / 1e6;
    if (unit == "us") return t / 1e3;
    if (unit == "s") return t * 1e3;
    return t;
}

// Three or four significant digits; times under 0.1 ms in microseconds.
std::string Figure(double v, const char* unit) {
    // Only "ms" is rescaled, so 0.05 ms prints as "50.0 us" while a figure already in "us" or "s"
    // keeps its unit. The scaling has to come before the decimals are chosen, as they depend on
    // the new value.
    if (std::strcmp(unit, "ms") == 0 && v < 0.1) {
        v *= 1e3;
        unit = "us";
    }
    char buf[64];
    // 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23 and 0.1234 as 0.123. Below 1 the count
    // stays at three decimals.
    int decimals = v >= 100 ? 0 : v >= 10 ? 1 : v >= 1 ? 2 : 3;
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, v, unit);
    return buf;
}

// A time as a share of the 60 Hz frame budget.
std::string OfBudget(double ms) {
    double r = ms / cv::bench::kFrameBudgetMs;
    char buf[32];
    // Half the budget prints as "50.00%" and two budgets as "2.0x"; exactly one budget already
    // takes the second form.
    if (r < 1)
        std::snprintf(buf, sizeof buf, "%.2f%%", r * 100);
    else
        std::snprintf(buf, sizeof buf, "%.1fx", r);
    return buf;
}

// The cost of one more traffic car between consecutive car counts of the gunfight frame, and whether it stays
// flat: the step from kFlatFrom[1] to kFlatFrom[2] cars within kFlatSlack of the step below it.
void PerCarRows(const std::map<int, double>& msByCars, int& met, int& missed) {
    if (msByCars.size() < 2) return;
    // The map hands over its points sorted by car count and without duplicates, so the divisor
    // below is always above zero.
    std::vector<std::pair<int, double>> pts(msByCars.begin(), msByCars.end());
    for (size_t i = 1; i < pts.size(); ++i) {
        // 2.0 ms at 10 cars and 3.0 ms at 30 cars give 1.0 / 20 * 1e3 = 50 us for each added car.
        double us = (pts[i].second - pts[i - 1].second) / double(pts[i].first - pts[i - 1].first) * 1e3;
        std::string label = "  per car, " + std::to_string(pts[i - 1].first) + " to " +
                            std::to_string(pts[i].first) + " cars";
        std::printf("%-48s %-14s\n", label.c_str(), Figure(us, "us").c_str());
    }
    const int* k = cv::bench::kFlatFrom;
    // A filtered run may lack one of the three counts. Then there is no verdict and neither
    // counter moves; the check must also stay ahead of the at() calls, which throw on a missing
    // key.
    if (!msByCars.count(k[0]) || !msByCars.count(k[1]) || !msByCars.count(k[2])) return;
    auto perCarUs = [&](int a, int b) { return (msByCars.at(b) - msByCars.at(a)) / double(b - a) * 1e3; };
    double base = perCarUs(k[0], k[1]), top = perCarUs(k[1], k[2]);
    // The limit is relative to this run's own lower step, not a fixed time: with a slack of 1.5, a
    // base of 40 us would allow up to 60 us.
    double limit = base * cv::bench::kFlatSlack;
    bool ok = top <= limit;
    // Both operands are int references, so the conditional picks the caller's counter itself and
    // the increment lands there.
    ++(ok ? met : missed);
    char target[64];
    std::snprintf(target, sizeof target, "<= %.2f x %s", cv::bench::kFlatSlack, Figure(base, "us").c_str());
    std::string label = "  flat: per car, " + std::to_string(k[1]) + " to " + std::to_string(k[2]);
    std::printf("%-48s %-14s %-24s %-12s %s\n", label.c_str(), Figure(top, "us").c_str(), target, "",
                ok ? "met" : "MISSED");
}

// Our gunfight frame against the peer engine's frame at the same traffic, measured in the same run.
void PeerRows(const nlohmann::json& report, const std::map<int, double>& ours, int& met, int& missed,
              int& skipped) {
    // Merge puts this block into the report; a report straight from the benchmark library has none
    // and gets no peer rows.
    if (!report.contains("peer")) return;
    const nlohmann::json& peer = report["peer"];
    if (!peer.value("ran", false)) {
        std::printf("%-48s %-14s %-24s %-12s skipped: %s\n", "peer engine side by side", "-", "-", "",
                    peer.value("why", "").c_str());
        // A peer that did not run counts as one skip, however many car counts have a target.
        ++skipped;
        return;
    }
    for (const auto& t : cv::bench::kPeerTargets) {
        std::string key = std::to_string(t.cars);
        // The lookup on a const object cannot create "ms", so it must exist here; Merge writes it
        // whenever it sets "ran" to true.
        if (!peer["ms"].contains(key)) continue;
        double theirs = peer["ms"][key].get<double>();
        std::string label = "  peer frame, " + key + " cars";
        std::printf("%-48s %-14s %-24s %-12s\n", label.c_str(), Figure(theirs, "ms").c_str(), "-",
                    OfBudget(theirs).c_str());
        auto it = ours.find(t.cars);
        // The peer's own row is already printed by now; the ratio needs our figure at the same car
        // count too. The negated test keeps out zero, which would be a division by zero, and NaN.
        if (it == ours.end() || !(theirs > 0)) continue;
        double share = it->second / theirs;
        std::string target = "-", verdict;
        // A maxShare of zero or less marks a row for information: the ratio is printed with "-" as
        // its target and is not counted as met or missed.
        if (t.maxShare > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s %.2f", t.strictly ? "<" : "<=", t.maxShare);
            target = buf;
            // The strict form matters at the boundary: a share of exactly 0.50 against 0.50 is met
            // with "<=" but MISSED with "<".
            bool ok = t.strictly ? share < t.maxShare : share <= t.maxShare;
            verdict = ok ? "met" : "MISSED";
            ++(ok ? met : missed);
        }
        char fig[32];
        std::snprintf(fig, sizeof fig, "%.3f", share);
        label = "  ours / peer, " + key + " cars";
        std::printf("%-48s %-14s %-24s %-12s %s\n", label.c_str(), fig, target.c_str(), "", verdict.c_str());
    }
}

int Summary(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the benchmark report %s\n", path);
        return 1;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test turns into a message and exit code 1.
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.contains("benchmarks")) {
        std::fprintf(stderr, "%s is not a Google Benchmark JSON report\n", path);
        return 1;
    }
    int met = 0, missed = 0, skipped = 0;
    std::map<int, double> gunfight; // traffic cars -> ms per frame
    if (report.contains("machine")) {
        const auto& m = report["machine"];
        std::string load;
        for (const auto& l : m.value("load_average", nlohmann::json::array())) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%.1f", load.empty() ? "" : " ", l.get<double>());
            load += buf;
        }
        std::printf("measured %s on %s, %d of %d cores, load %s at the end\n", m.value("date", "?").c_str(),
                    m.value("cpu", "?").c_str(), m.value("cores_used", 0), m.value("cores", 0), load.c_str());
    }
    std::printf("%-48s %-14s %-24s %-12s %s\n", "benchmark", "figure", "target", "of 16.7 ms", "");
    for (const auto& b : report["benchmarks"]) {
        // Repeated runs also yield mean, median and deviation entries. Those are left out so that
        // derived figures are not judged as runs; an entry without a run_type counts as a run.
        if (b.value("run_type", "iteration") == "aggregate") continue;
        std::string name = b.value("name", "?");
        const cv::bench::Target* t = cv::bench::TargetFor(name);
        std::string target = t ? std::string(t->atMost ? "<= " : ">= ") + Figure(t->limit, t->unit) : "-";
        // A benchmark that reported an error has no usable figure, so it counts as skipped, not
        // missed, and never reaches the gunfight map.
        if (b.value("error_occurred", false)) {
            std::printf("%-48s %-14s %-24s %-12s skipped: %s\n", name.c_str(), "-", target.c_str(), "",
                        b.value("error_message", "").c_str());
            ++skipped;
            continue;
        }
        double v = 0;
        const char* unit = "ms";
        // The figure is the target's counter if it names one, else x_realtime for a benchmark
        // without a target, else the time in milliseconds. The verdict compares bare numbers, so a
        // target without a counter must state its limit in milliseconds.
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
        // atoi stops at the first non-digit, so a name ending in "cars:40/real_time" is filed
        // under 40. A repeated run of the same car count replaces the earlier one.
        if (name.rfind(family, 0) == 0) gunfight[std::atoi(name.c_str() + family.size())] = Milliseconds(b);
        std::string verdict;
        if (t) {
            // A figure exactly on the limit is met in both directions.
            bool ok = t->atMost ? v <= t->limit : v >= t->limit;
            verdict = ok ? "met" : "MISSED";
            ++(ok ? met : missed);
        }
        // Times with a goal, and frame times, against the frame budget.
        std::string budget = std::strcmp(unit, "ms") == 0 && (t || perFrame) ? OfBudget(v) : "";
        std::printf("%-48s %-14s %-24s %-12s %s\n", name.c_str(), Figure(v, unit).c_str(), target.c_str(),
                    budget.c_str(), verdict.c_str());
    }
    // Both calls need the gunfight map complete, so they follow the loop, and they add to the
    // counters, so they precede the totals.
    PerCarRows(gunfight, met, missed);
    PeerRows(report, gunfight, met, missed, skipped);
    if (report.contains("whole_run_seconds")) {
        double sec = report["whole_run_seconds"].get<double>();
        bool ok = sec <= cv::bench::kWholeRunSeconds;
        ++(ok ? met : missed);
        std::string target = "<= " + Figure(cv::bench::kWholeRunSeconds, "s");
        std::printf("%-48s %-14s %-24s %-12s %s\n", "whole benchmark command", Figure(sec, "s").c_str(),
                    target.c_str(), "", ok ? "met" : "MISSED");
    }
    std::printf("targets: %d met, %d missed; %d benchmark(s) skipped\n", met, missed, skipped);
    // Missed targets do not change the exit code; 1 is kept for a report that cannot be read or is
    // of the wrong kind.
    return 0;
}

// The peer's per-run CSV (its runner's runs.csv): the in-engine frame time of each run, by cars.
bool ReadPeer(const char* csv, std::map<int, std::vector<double>>& runs) {
    std::ifstream in(csv);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    // Quotes are dropped rather than interpreted, so fields must hold no commas of their own. Even
    // an empty line yields one empty field, which is why f[0] can be read below.
    auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::string cur;
        for (char ch : l) {
            if (ch == ',') {
                out.push_back(cur);
                cur.clear();
            } else if (ch != '"') {
                cur += ch;
            }
        }
        out.push_back(cur);
        return out;
    };
    std::vector<std::string> head = split(line);
    // The column is found by its header name, so the file's column order may change.
    auto col = std::find(head.begin(), head.end(), "loop_ms_per_frame");
    if (col == head.end()) return false;
    size_t c = size_t(col - head.begin());
    bool any = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line);
        // Short rows and rows whose first field does not start with "cars" are passed over;
        // "cars40" is filed under 40 by reading from the fifth character.
        if (f.size() <= c || f[0].rfind("cars", 0) != 0) continue;
        runs[std::atoi(f[0].c_str() + 4)].push_back(std::atof(f[c].c_str()));
        any = true;
    }
    return any;
}

// The machine the figures come from: its processor, its cores and those this run may use, its load when the
// report was made, and when.
nlohmann::json Machine() {
    nlohmann::json m;
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // /proc/cpuinfo repeats the model for each logical processor, so the first match is enough.
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            m["cpu"] = line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
            break;
        }
    cpu_set_t set;
    // The affinity mask can be smaller than the machine when the run is pinned to some cores. Like
    // the other probes, a failure just leaves its key out, and Summary prints a default instead.
    if (sched_getaffinity(0, sizeof set, &set) == 0) m["cores_used"] = CPU_COUNT(&set);
    m["cores"] = std::thread::hardware_concurrency();
    double load[3];
    if (getloadavg(load, 3) == 3) m["load_average"] = {load[0], load[1], load[2]};
    utsname u;
    if (uname(&u) == 0) m["kernel"] = std::string(u.sysname) + " " + u.release;
    std::time_t now = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    m["date"] = when;
    return m;
}

// `--merge OUT [--peer RUNS.csv]... [--peer-skipped WHY] [--elapsed S] IN...`: one report of several runs;
// the peer's runs (of one or more runners) as the median frame time by cars.
int Merge(int argc, char** argv) {
    if (argc < 3) return 2;
    nlohmann::json out;
    out["benchmarks"] = nlohmann::json::array();
    std::map<int, std::vector<double>> peerRuns;
    std::string peerWhy;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // An option given as the last argument has no value, so it fails this test and is treated
        // as an input file name.
        if ((a == "--peer" || a == "--peer-skipped" || a == "--elapsed") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--elapsed") {
                out["whole_run_seconds"] = std::atof(v);
            } else if (a == "--peer-skipped") {
                out["peer"] = {{"ran", false}, {"why", v}};
            } else if (!ReadPeer(v, peerRuns)) {
                // Failure is remembered rather than returned, so the benchmark figures still get
                // merged. With several bad files, the last one is named.
                peerWhy = std::string("no runs in ") + v;
            }
            continue;
        }
        std::ifstream in(a);
        nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        if (r.is_discarded() || !r.contains("benchmarks")) {
            std::fprintf(stderr, "%s is not a Google Benchmark JSON report\n", a.c_str());
            return 1;
        }
        // The context comes from the first input; those of later inputs are dropped.
        if (!out.contains("context")) out["context"] = r["context"];
        for (auto& b : r["benchmarks"])
            out["benchmarks"].push_back(b);
    }
    // One unreadable peer file discards the runs of all of them, so a median is never taken over a
    // partial set. Either branch here replaces what --peer-skipped stored.
    if (!peerRuns.empty() && peerWhy.empty()) {
        nlohmann::json peer = {{"ran", true}, {"engine", "Godot 3.2 headless server, Bullet"}};
        for (auto& [cars, v] : peerRuns) {
            // The median needs sorted values: 3, 1, 2 gives 2, and 4, 1, 3, 2 gives (2 + 3) / 2 =
            // 2.5. Each list has at least one value, as ReadPeer creates an entry only when adding
            // to it.
            std::sort(v.begin(), v.end());
            size_t n = v.size();
            peer["ms"][std::to_string(cars)] = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
            peer["runs"][std::to_string(cars)] = n;
        }
        out["peer"] = peer;
    } else if (!peerWhy.empty()) {
        out["peer"] = {{"ran", false}, {"why", peerWhy}};
    }
    out["machine"] = Machine();
    // The output is opened only after the inputs have parsed, so a bad input leaves an earlier
    // report at this path untouched.
    std::ofstream o(argv[2]);
    o << out.dump(2) << "\n";
    return o ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Our own modes are matched before the library sees the arguments, as it would reject their
    // flags. --summary takes exactly one path; any other count falls through and is refused there.
    if (argc == 3 && std::strcmp(argv[1], "--summary") == 0) return Summary(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--merge") == 0) return Merge(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--soak") == 0) {
        // atol returns 0 for text that is not a number, so "--soak abc" ends in the usage message
        // and exit code 2.
        long levels = argc >= 3 ? std::atol(argv[2]) : 1000;
        if (levels <= 0) {
            std::fprintf(stderr, "usage: cashvan_bench --soak [LEVELS]   (LEVELS > 0, default 1000)\n");
            return 2;
        }
        return cv::bench::RunSoak(levels, cv::bench::kSoakMaxGrowthMB);
    }
    // Initialize removes the flags it knows from argc and argv, so whatever is left for the next
    // check is a mistake on the command line.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
