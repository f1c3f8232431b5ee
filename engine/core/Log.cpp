#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

#include "engine/store/DataPlaces.h"

namespace cv {
namespace {
// The log file, opened close-on-exec (spdlog's own file sink is not): a browser the game starts for an
// address must not inherit it.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    static std::shared_ptr<LogFileSink> Open(const std::string& path) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) return nullptr;
        FILE* f = ::fdopen(fd, "w");
        if (!f) {
            ::close(fd);
            return nullptr;
        }
        return std::make_shared<LogFileSink>(f);
    }
    explicit LogFileSink(FILE* f) : file_(f) {}
    ~LogFileSink() override { std::fclose(file_); }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::fwrite(line.data(), 1, line.size(), file_);
    }
    void flush_() override { std::fflush(file_); }

  private:
    FILE* file_;
};

std::mutex gMutex;
std::deque<LogLine> gLines;
constexpr size_t kMaxLines = 20000;
std::shared_ptr<spdlog::logger> gLogger;

// Lines said before the first log file opens (the window and its font come before the data directory's
// log), written into it when it does, with the time they were said.
struct EarlyLine {
    spdlog::log_clock::time_point at;
    bool error;
    std::string text;
};
std::vector<EarlyLine> gEarly;
bool gFileOpened = false;
constexpr size_t kMaxEarly = 200;

spdlog::logger& Logger() {
    if (!gLogger) {
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        err->set_level(spdlog::level::err);
        gLogger = std::make_shared<spdlog::logger>("cashvan", err);
        gLogger->set_level(spdlog::level::info);
        gLogger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    }
    return *gLogger;
}

void Record(bool error, const std::string& text) {
    std::lock_guard lock(gMutex);
    gLines.push_back({error, text});
    if (gLines.size() > kMaxLines) gLines.pop_front();
    if (!gFileOpened && gEarly.size() < kMaxEarly) gEarly.push_back({spdlog::log_clock::now(), error, text});
}
} // namespace

void Log::Configure(const std::string& dataDir, bool stderrInfo) {
    std::vector<LogLine> moved;
    {
        std::lock_guard lock(gMutex);
        std::vector<spdlog::sink_ptr> sinks;
        std::shared_ptr<LogFileSink> file;
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        err->set_level(stderrInfo ? spdlog::level::info : spdlog::level::err);
        sinks.push_back(err);
        if (!dataDir.empty()) {
            const DataPlaces places = DataPlaces::For(dataDir);
            // An older version's log and cache beside the saves go to their own places first.
            moved = places.MoveOldFiles();
            std::error_code ec;
            std::filesystem::create_directories(places.state, ec);
            // No log file is no reason to stop the game; standard error still has the errors.
            file = LogFileSink::Open(places.LogFile().string());
            if (file) sinks.push_back(file);
        }
        gLogger = std::make_shared<spdlog::logger>("cashvan", sinks.begin(), sinks.end());
        gLogger->set_level(spdlog::level::info);
        gLogger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        gLogger->flush_on(spdlog::level::err);
        if (file && !gFileOpened) {
            for (const EarlyLine& e : gEarly)
                file->log(spdlog::details::log_msg(
                    e.at, {}, "cashvan", e.error ? spdlog::level::err : spdlog::level::info, e.text));
            gEarly.clear();
            gEarly.shrink_to_fit();
            gFileOpened = true;
        }
    }
    for (const LogLine& line : moved)
        line.error ? Error(line.text) : Info(line.text);
}

void Log::Info(const std::string& text) {
    Record(false, text);
    Logger().info(text);
}

void Log::Error(const std::string& text) {
    Record(true, text);
    Logger().error(text);
}

std::vector<LogLine> Log::Take() {
    std::lock_guard lock(gMutex);
    std::vector<LogLine> out(gLines.begin(), gLines.end());
    gLines.clear();
    return out;
}

void Log::Clear() {
    std::lock_guard lock(gMutex);
    gLines.clear();
}

void Log::Shutdown() {
    if (gLogger) gLogger->flush();
}

} // namespace cv
