/*
 * Simulates an analytics SDK on a clock the app advances. A dependency check is scheduled on the
 * worker, and Complete later picks its outcome and calls back; ContinueOnMainThread reroutes that
 * callback through the main-thread queue. Events are recorded in memory and, if a file is
 * configured, appended to it. One mutex guards the collection switch, the pending outcome, the
 * events and the file state.
 */
#include "kits/analytics/Analytics.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

namespace kits {

namespace {
std::atomic<Analytics*> gInstance{nullptr};
// A failed simulated check reports a distinct state, so a caller that ignores the result is visible.
constexpr DependencyStatus kSimFailure = DependencyStatus::UnavailableMissing;
} // namespace

Analytics::Analytics(MainThreadQueue& mainThread, AnalyticsOptions options)
    : mainThread_(mainThread), options_(std::move(options)), collectionEnabled_(options_.collectionEnabled) {
    gInstance = this;
}

Analytics::~Analytics() {
    Analytics* self = this;
    // Clears the pointer only if it still names this object, so a newer instance stays registered.
    gInstance.compare_exchange_strong(self, nullptr);
    // Stopping first drops pending checks, which captured this, before the file is closed.
    worker_.Stop();
    if (file_) std::fclose(file_);
}

Analytics* Analytics::Instance() {
    return gInstance.load();
}

void Analytics::CheckAndFixDependencies(StatusCallback onComplete) {
    // With a delay of 0.2, a check started at clock 1.0 is due at 1.2.
    worker_.Schedule(worker_.Now() + options_.checkDelay,
                     [this, onComplete = std::move(onComplete)] { Complete(onComplete); });
}

void Analytics::Complete(StatusCallback onComplete) {
    DependencyStatus status;
    {
        // The outcome is taken and reset under the lock, so it serves one check; the callback runs
        // after release and may call back into this class.
        std::lock_guard lock(mutex_);
        status = nextResult_.value_or(DependencyStatus::Available);
        nextResult_.reset();
    }
    if (onComplete) onComplete(status);
}

Analytics::StatusCallback Analytics::ContinueOnMainThread(StatusCallback continuation) {
    return mainThread_.Bind(std::move(continuation));
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collectionEnabled_ = enabled;
}

bool Analytics::IsCollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collectionEnabled_;
}

void Analytics::LogEvent(std::string_view name) {
    // Read before locking, so the worker's mutex is never taken while mutex_ is held here.
    const double now = worker_.Now();
    std::lock_guard lock(mutex_);
    if (!collectionEnabled_) return;
    sent_.emplace_back(name);
    if (!options_.eventsFile.empty()) AppendLineLocked(nlohmann::json{{"time", now}, {"name", name}}.dump());
}

void Analytics::AppendLineLocked(const std::string& line) {
    // The file opens on the first event written; a failed open leaves fileError_ set and is not
    // retried.
    if (!file_ && !fileError_) {
        file_ = std::fopen(options_.eventsFile.c_str(), "ae"); // close-on-exec: kept open for the run
        if (!file_) fileError_ = options_.eventsFile + ": " + std::strerror(errno);
    }
    if (!file_) return;
    // One flushed line per event, so a crash loses nothing already sent.
    if (std::fprintf(file_, "%s\n", line.c_str()) < 0 || std::fflush(file_) != 0)
        fileError_ = options_.eventsFile + ": write failed";
}

void Analytics::Advance(double realNow) {
    worker_.Advance(realNow);
}

double Analytics::Now() const {
    return worker_.Now();
}

std::thread::id Analytics::WorkerThreadId() const {
    return worker_.ThreadId();
}

void Analytics::SimResult(bool ok) {
    SimResult(ok ? DependencyStatus::Available : kSimFailure);
}

void Analytics::SimResult(DependencyStatus status) {
    std::lock_guard lock(mutex_);
    nextResult_ = status;
}

std::vector<std::string> Analytics::TakeEvents() {
    std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

std::optional<std::string> Analytics::FileError() const {
    std::lock_guard lock(mutex_);
    return fileError_;
}

} // namespace kits
