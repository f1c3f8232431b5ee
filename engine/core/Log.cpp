#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <filesystem>
#include <mutex>

namespace cv {
namespace {
std::mutex gMutex;
std::deque<LogLine> gLines;
constexpr size_t kMaxLines = 20000;
std::shared_ptr<spdlog::logger> gLogger;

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
}
} // namespace

void Log::Configure(const std::string& dataDir, bool stderrInfo) {
    std::lock_guard lock(gMutex);
    std::vector<spdlog::sink_ptr> sinks;
    auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    err->set_level(stderrInfo ? spdlog::level::info : spdlog::level::err);
    sinks.push_back(err);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(dataDir + "/cashvan.log", true));
        } catch (const spdlog::spdlog_ex&) {
            // No log file is no reason to stop the game; standard error still has the errors.
        }
    }
    gLogger = std::make_shared<spdlog::logger>("cashvan", sinks.begin(), sinks.end());
    gLogger->set_level(spdlog::level::info);
    gLogger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    gLogger->flush_on(spdlog::level::err);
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
