#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kits/adnetwork/MainThreadQueue.h"
#include "kits/adnetwork/SdkWorker.h"
#include "kits/analytics/AnalyticsOptions.h"
#include "kits/analytics/DependencyStatus.h"

namespace kits {

// The analytics SDK stand-in: one per process, created and owned by the app. Like the ad network SDK it reads
// no wall clock: the app calls Advance with its real time before each frame, and a dependency check completes
// on the SDK's own thread during the Advance that reaches its due time. Safe to call from any thread, except
// Advance and SimResult from inside a callback on the SDK's thread.
class Analytics {
  public:
    using StatusCallback = std::function<void(DependencyStatus)>;

    // mainThread is the queue the app drains each frame; it must outlive this object's callbacks.
    explicit Analytics(MainThreadQueue& mainThread, AnalyticsOptions options = {});
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // The live SDK, or null before the app has made one.
    static Analytics* Instance();

    // Completes options.checkDelay seconds later; onComplete runs on the SDK's thread.
    void CheckAndFixDependencies(StatusCallback onComplete);
    // Wraps a continuation so that it runs on the main thread, at the app's next drain of the queue:
    //   analytics.CheckAndFixDependencies(analytics.ContinueOnMainThread([](DependencyStatus s) { ... }));
    StatusCallback ContinueOnMainThread(StatusCallback continuation);

    void SetAnalyticsCollectionEnabled(bool enabled);
    bool IsCollectionEnabled() const;
    // Sends an event with no parameters: appended to the events file as {"time":..., "name":...} with the
    // current real time, and kept for TakeEvents. Dropped while collection is off.
    void LogEvent(std::string_view name);

    void Advance(double realNow);
    double Now() const;
    std::thread::id WorkerThreadId() const;

    // Driver control: the outcome of the check in flight, or of the next one when none is; once.
    void SimResult(bool ok);
    void SimResult(DependencyStatus status);
    // Names sent since the last take, oldest first.
    std::vector<std::string> TakeEvents();
    // Why the events file could not be written, if it could not.
    std::optional<std::string> FileError() const;

  private:
    void Complete(StatusCallback onComplete);
    void AppendLineLocked(const std::string& line);

    MainThreadQueue& mainThread_;
    const AnalyticsOptions options_;
    mutable std::mutex mutex_;
    bool collectionEnabled_;
    std::optional<DependencyStatus> nextResult_;
    std::vector<std::string> sent_;
    std::FILE* file_ = nullptr;
    std::optional<std::string> fileError_;
    SdkWorker worker_; // last member: its thread stops before the state it touches is destroyed
};

} // namespace kits
