#pragma once
// The cashvan binary run as a separate process: its arguments, an environment of the test's choosing,
// standard input fed by the test, standard output and error captured. For what only a process shows: exit
// codes, locks held across processes, a kill -9.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace cv::testing {

class Subprocess {
  public:
    struct Result {
        int exitCode = -1; // -1 when it did not exit by itself
        int signal = 0;
        std::string out, err;
    };

    // `env`: variables to set ("" unsets one), over the test process's own environment. `asUser`: a user id
    // the child takes before it starts the program (root only), or -1.
    Subprocess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
               int asUser = -1) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
        }
        for (const auto& [k, v] : env)
            if (!v.empty()) envText.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (asUser >= 0 && (setgid(gid_t(asUser)) != 0 || setuid(uid_t(asUser)) != 0)) _exit(126);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~Subprocess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) close(fd);
    }
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    pid_t Pid() const { return pid_; }
    void Write(const std::string& text) {
        for (size_t done = 0; in_ >= 0 && done < text.size();) {
            ssize_t n = write(in_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // One line of standard output, waiting at most `seconds` for it.
    std::optional<std::string> ReadLine(double seconds = 120) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto nl = outBuf_.find('\n'); nl != std::string::npos) {
                std::string line = outBuf_.substr(0, nl);
                outBuf_.erase(0, nl + 1);
                return line;
            }
            if (std::chrono::steady_clock::now() > until || !ReadSome(out_, outBuf_)) return std::nullopt;
        }
    }
    // Closes standard input, then collects everything until the process ends.
    Result Finish() {
        CloseInput();
        Result r;
        while (ReadSome(out_, outBuf_) || ReadSome(err_, errBuf_)) {
        }
        Wait();
        r.exitCode = exitCode_;
        r.signal = signal_;
        r.out = outBuf_;
        r.err = errBuf_;
        return r;
    }
    void Kill9() {
        kill(pid_, SIGKILL);
        Wait();
    }

    static Result Run(const std::vector<std::string>& args, const std::string& input = "",
                      const std::map<std::string, std::string>& env = {}, int asUser = -1) {
        Subprocess p(args, env, asUser);
        p.Write(input);
        return p.Finish();
    }

  private:
    // Reads what is there (waiting up to a tenth of a second); false at the end of the stream.
    static bool ReadSome(int fd, std::string& buf) {
        if (fd < 0) return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 100000};
        int ready = select(fd + 1, &set, nullptr, nullptr, &tv);
        if (ready <= 0) return ready == 0;
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf.append(chunk, size_t(n));
        return true;
    }
    void Wait() {
        if (reaped_ || pid_ <= 0) return;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1, signal_ = 0;
    std::string outBuf_, errBuf_;
};

} // namespace cv::testing
