/*
 * Gives the whole-game benchmarks a scratch directory, an engine whose traffic can be resized, and
 * child processes measured from outside. GameRig keeps a copy of the traffic as loaded, and
 * SetTrafficCars derives each new list from that copy, so repeated calls do not build on one
 * another. RunChild sends the child's output to files in a TempDir of its own, samples the child's
 * memory from /proc while it runs, and reads the files once it has ended. The program lookups
 * answer with an empty string when nothing executable is found.
 */
#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/GameSetup.h"
#include "game/scenes/GameContent.h"

namespace cv::bench {

TempDir::TempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer. On
    // failure path_ stays empty, which is what Ok() tests.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// dir_ is declared before engine_, so the engine is destroyed first and its directory is still
// there while it shuts down. Without a directory the store is kept in memory.
GameRig::GameRig() : dir_("cashvan-bench-game") {
    EngineOptions o;
    o.dataDir = dir_.Path().string();
    o.inMemoryStore = !dir_.Ok();
    engine_ = std::make_unique<Engine>(o);
    SetUpGame(*engine_, GameSetupOptions{o.dataDir, "", true});
    loops_ = engine_->Service<GameContent>().world.traffic;
}

namespace {

float LoopLength(const std::vector<content::Float3>& p) {
    float len = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        // The modulo adds the edge from the last point back to the first: a square with sides of
        // 10 measures 40, not 30.
        const auto& b = p[(i + 1) % p.size()];
        len += std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
    return len;
}

} // namespace

namespace {

// `n` shared out in proportion to the weights, each share at most its cap (negative: no cap); the largest
// remainders take what rounding leaves.
std::vector<int> Share(int n, const std::vector<float>& weight, const std::vector<int>& cap) {
    std::vector<int> out(weight.size(), 0);
    int left = n;
    // Each pass shares out what the caps turned away before. With n = 10, weights {1, 1} and caps
    // {2, none}, the first pass gives 2 and 5 plus one left over, and the second gives the last 2
    // to the open entry: {2, 8}.
    while (left > 0) {
        float total = 0;
        for (size_t i = 0; i < weight.size(); ++i)
            if (cap[i] < 0 || out[i] < cap[i]) total += weight[i];
        // Nothing can take more, so the shares may add up to less than n.
        if (total <= 0) break;
        // Fixed for the pass, because left shrinks inside the loop and later entries would
        // otherwise get too small a share.
        int round = left;
        std::vector<std::pair<float, size_t>> remainder;
        for (size_t i = 0; i < weight.size(); ++i) {
            if (cap[i] >= 0 && out[i] >= cap[i]) continue;
            float share = float(round) * weight[i] / total;
            int whole = int(share);
            if (cap[i] >= 0) whole = std::min(whole, cap[i] - out[i]);
            out[i] += whole;
            left -= whole;
            remainder.push_back({share - float(whole), i});
        }
        // For example, 7 over weights {3, 2} is 4.2 and 2.8; the whole parts leave one, which goes
        // to the second entry: {4, 3}.
        std::sort(remainder.begin(), remainder.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto& [r, i] : remainder) {
            if (left == 0) break;
            if (cap[i] >= 0 && out[i] >= cap[i]) continue;
            ++out[i];
            --left;
        }
    }
    return out;
}

} // namespace

void GameRig::SetTrafficCars(int cars) {
    const auto& loops = loops_;
    std::vector<float> length;
    std::vector<int> authored, noCap;
    int base = 0;
    for (const auto& l : loops) {
        length.push_back(LoopLength(l.points));
        authored.push_back(int(l.cars.size()));
        // A loop without cars gets no extra ones, since the lifted copies below need at least one
        // car to copy.
        noCap.push_back(l.cars.empty() ? 0 : -1);
        base += int(l.cars.size());
    }
    std::vector<content::TrafficPath> out;
    // On the roads: the loops' own cars, as many as asked.
    std::vector<int> ground = Share(std::min(cars, base), length, authored);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (ground[i] == 0) continue;
        content::TrafficPath path = loops[i];
        // The share is capped at the loop's own count, so this only drops cars from the end.
        path.cars.resize(size_t(ground[i]));
        out.push_back(std::move(path));
    }
    // The rest above the roads, on lifted copies of the loops, evenly spaced.
    std::vector<int> extra = Share(std::max(0, cars - base), length, noCap);
    for (size_t i = 0; i < loops.size(); ++i) {
        const content::TrafficPath& loop = loops[i];
        if (extra[i] == 0) continue;
        // A 95 m loop holds 9 cars a layer, so 20 extra cars need 3 layers, filled 7, 7 and 6. The
        // minimum of 1 keeps a loop shorter than a lane spacing from dividing by zero.
        int perLayer = std::max(1, int(length[i] / kLaneMetres));
        int layers = (extra[i] + perLayer - 1) / perLayer;
        int left = extra[i];
        for (int layer = 1; layer <= layers; ++layer) {
            int here = (left + (layers - layer + 1) - 1) / (layers - layer + 1); // even over the layers
            left -= here;
            content::TrafficPath path = loop;
            path.name = loop.name + " layer " + std::to_string(layer);
            for (auto& p : path.points)
                p[1] += kLayerHeight * float(layer);
            path.cars.clear();
            // Odd layers start half a gap further on, which staggers them against the even ones.
            float start = loop.cars.front().offset + length[i] * 0.5f / float(here) * float(layer % 2);
            for (int j = 0; j < here; ++j) {
                content::TrafficCar car = loop.cars[size_t(j) % loop.cars.size()];
                car.offset = std::fmod(start + length[i] * float(j) / float(here), length[i]);
                path.cars.push_back(car);
            }
            out.push_back(std::move(path));
        }
    }
    engine_->Service<GameContent>().world.traffic = std::move(out);
}

namespace {

// A memory line of a /proc status file ("VmRSS:", "VmHWM:"), in MB; 0 when absent.
double ProcStatusMB(const std::string& file, const char* field) {
    std::ifstream in(file);
    std::string line;
    size_t n = std::strlen(field);
    // atof skips the blanks after the field name and stops at the unit, so 20480 kB gives 20. A
    // file that cannot be opened yields no lines and so 0.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n) / 1024.0; // kB
    return 0;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// started stays false when argv is empty or the directory, pipe or fork fails. A child that cannot
// open its files or exec still counts as started, with exit code 126 or 127.
ChildRun RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    ChildRun run;
    if (argv.empty()) return run;
    TempDir io("cashvan-bench-child");
    if (!io.Ok()) return run;
    std::string outPath = (io.Path() / "out").string(), errPath = (io.Path() / "err").string();

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The environment is made here: between fork and exec the child only calls what is safe there.
    std::vector<std::string> envText;
    // Inherited entries that env overrides are dropped, so the child sees one value for each of
    // those names.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    // The pointers are taken only after envText has stopped growing, as growth could move the
    // strings.
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // A pipe closed by the exec tells when the child runs the program: before that it is a copy of this
    // process, whose memory is not the child's.
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) return run;
    auto t0 = std::chrono::steady_clock::now();
    run.forkedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
    pid_t pid = fork();
    if (pid < 0) {
        close(execPipe[0]);
        close(execPipe[1]);
        return run;
    }
    if (pid == 0) {
        close(execPipe[0]);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        // _exit skips the exit handlers and buffered output copied from the parent.
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(args[0], args.data(), envp.data());
        char failed = 1;
        (void)!write(execPipe[1], &failed, 1);
        _exit(127);
    }
    // While the parent held its own write end, the read below would never see the end of the pipe.
    close(execPipe[1]);
    char failed = 0;
    while (read(execPipe[0], &failed, 1) < 0 && errno == EINTR) {
    }
    close(execPipe[0]);

    // ru_maxrss would also count what the child held as a copy of this process before its exec, so the
    // peak is the high-water mark of the program's own memory, read while it runs.
    int status = 0;
    rusage ru{};
    std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        // Read before wait4, while the pid still belongs to the child. The sample is dropped if
        // the child turns out to have ended, when its memory lines may be gone.
        double hwm = ProcStatusMB(statusFile, "VmHWM:");
        if (wait4(pid, &status, WNOHANG, &ru) == pid) break;
        run.peakMB = std::max(run.peakMB, hwm);
        usleep(10000);
    }
    run.started = true;
    run.maxrssMB = double(ru.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

namespace {
std::string ProgramNextToUs(const char* variable, const char* name) {
    // A variable that is set decides alone: if its path is not executable, the answer is empty and
    // the neighbouring program is not tried.
    if (const char* bin = std::getenv(variable); bin && *bin) return access(bin, X_OK) == 0 ? bin : "";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    auto candidate = self.parent_path() / name;
    return access(candidate.c_str(), X_OK) == 0 ? candidate.string() : "";
}
} // namespace

std::string CashvanBinary() {
    return ProgramNextToUs("CASHVAN_BIN", "cashvan");
}

std::string TestPlayBinary() {
    return ProgramNextToUs("CASHVAN_TESTPLAY_BIN", "cashvan-testplay");
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current directory.
        auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

double ResidentMB() {
    return ProcStatusMB("/proc/self/status", "VmRSS:");
}

double PeakResidentMB() {
    return ProcStatusMB("/proc/self/status", "VmHWM:");
}

} // namespace cv::bench
