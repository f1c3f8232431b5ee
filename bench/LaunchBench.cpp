// Launch time of the `cashvan` binary, from the fork that execs it: to the first frame its window swaps under
// a virtual display, and to the menu scene in `cashvan drive`. Each case launches once untimed first, so
// that the data directory (and its navmesh cache), the page cache and the driver's shader cache are warm, as
// on every launch after the first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"

extern char** environ;

namespace cv {
namespace {

using Clock = std::chrono::steady_clock;

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A virtual X display of its own for as long as the object lives.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& Name() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

void ReportLaunches(benchmark::State& state, const std::vector<double>& ms) {
    if (ms.empty()) return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["best_ms"] = sorted.front();
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
}

// From the fork of the program to the first frame its window swapped ($CASHVAN_FRAME_STATS tells the moment
// on the monotonic clock both processes share). The program is the player's with the test players linked in:
// the player's own ignores the script that makes it quit after two frames, and would never end.
void BM_LaunchToFirstFrameXvfb(benchmark::State& state) {
    std::string bin = bench::TestPlayBinary(), xvfb = bench::FindOnPath("Xvfb");
    if (bin.empty() || xvfb.empty()) {
        state.SkipWithError(bin.empty()
                                ? "no cashvan-testplay next to the benchmarks (or in $CASHVAN_TESTPLAY_BIN)"
                                : "Xvfb is not installed (scripts/setup.sh --with-window)");
        return;
    }
    VirtualDisplay display(xvfb);
    if (display.Name().empty()) {
        state.SkipWithError("Xvfb did not come up");
        return;
    }
    bench::TempDir dir("cashvan-bench-launch");
    std::string statsFile = (dir.Path() / "frames.json").string(), script = (dir.Path() / "script").string();
    // Two frames and out: a screenshot would be saved before the first swap.
    std::ofstream(script) << "frames 2\nquit\n";
    std::vector<std::string> argv{bin, "--data-dir", (dir.Path() / "data").string()};
    std::map<std::string, std::string> env{
        {"DISPLAY", display.Name()}, {"CASHVAN_FRAME_STATS", statsFile}, {"CASHVAN_SCRIPT", script}};
    std::string why;
    auto launch = [&]() -> double {
        std::filesystem::remove(statsFile);
        bench::ChildRun run = bench::RunChild(argv, env);
        std::ifstream in(statsFile);
        nlohmann::json stats = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
        if (!run.started || run.exitCode != 0 || !stats.is_object() ||
            !stats.value("firstFrameMonotonicNs", nlohmann::json()).is_number()) {
            why = "the window drew no frame (exit code " + std::to_string(run.exitCode) + ")";
            return -1;
        }
        return double(stats["firstFrameMonotonicNs"].get<long long>() - run.forkedAtNs) / 1e6;
    };
    if (launch() < 0) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        double t = launch();
        if (t < 0) break;
        ms.push_back(t);
        state.SetIterationTime(t / 1e3);
    }
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    ReportLaunches(state, ms);
}
BENCHMARK(BM_LaunchToFirstFrameXvfb)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

struct Answers {
    std::vector<double> ms; // from the fork to each answer line (fewer when the session ended early)
    std::vector<std::string> text;
};

// One `cashvan drive` session fed `lines`.
Answers DriveAnswers(const std::string& bin, const std::string& dataDir,
                     const std::vector<std::string>& lines) {
    int in[2], out[2];
    Answers got;
    if (pipe2(in, O_CLOEXEC) != 0) return got;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return got;
    }
    std::string input;
    for (const auto& l : lines)
        input += l + "\n";
    long long t0 = NowNs();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(null, 2);
        execl(bin.c_str(), bin.c_str(), "drive", "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid > 0) {
        // A session that ended before reading its input must not end this process with it.
        signal(SIGPIPE, SIG_IGN);
        // The commands are small enough for the pipe's buffer: all of them go in at once.
        (void)!write(in[1], input.data(), input.size());
        close(in[1]);
        char buf[4096];
        ssize_t n;
        std::string line;
        while ((n = read(out[0], buf, sizeof buf)) > 0) {
            long long now = NowNs();
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    line += buf[i];
                    continue;
                }
                got.ms.push_back(double(now - t0) / 1e6);
                got.text.push_back(std::move(line));
                line.clear();
            }
        }
        waitpid(pid, nullptr, 0);
    } else {
        close(in[1]);
    }
    close(out[0]);
    return got;
}

// From the fork of `cashvan drive` to its answer to `start` (the start-up scene loaded) and to the frame that
// shows the menu scene, run on the virtual clock as the start-up scene brings it up.
void BM_LaunchToMenuDrive(benchmark::State& state) {
    std::string bin = bench::CashvanBinary();
    if (bin.empty()) {
        state.SkipWithError("no cashvan binary next to the benchmarks (or in $CASHVAN_BIN)");
        return;
    }
    bench::TempDir dir("cashvan-bench-launch");
    std::string data = (dir.Path() / "data").string();
    const std::vector<std::string> lines{"start", "until Scene.index == 1 15", "get Scene.index", "quit"};
    // The first launch: the player accepts the consent question, and a level loaded once fills the navmesh
    // cache of the data directory.
    DriveAnswers(bin, data,
                 {"start", "frames 2", "tap /ConsentScreen/ConsentDialog/OkBtn", "frames 2", "load 3",
                  "frames 2", "quit"});
    DriveAnswers(bin, data, lines);
    std::vector<double> startMs, menuMs;
    std::string why;
    for (auto _ : state) {
        Answers a = DriveAnswers(bin, data, lines);
        if (a.text.size() < 3 || a.text[1].find("\"met\":true") == std::string::npos) {
            why = "cashvan drive did not reach the menu scene" +
                  (a.text.size() > 1 ? ": " + a.text[1] : std::string(" (no answer)"));
            break;
        }
        startMs.push_back(a.ms[0]);
        menuMs.push_back(a.ms[1]);
        state.SetIterationTime(a.ms[1] / 1e3);
    }
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    ReportLaunches(state, menuMs);
    std::sort(startMs.begin(), startMs.end());
    if (!startMs.empty()) state.counters["start_answer_median_ms"] = startMs[startMs.size() / 2];
}
BENCHMARK(BM_LaunchToMenuDrive)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
} // namespace cv
