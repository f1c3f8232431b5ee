#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace kits {

// The background thread of a stand-in SDK, driven by a clock the app advances. Work is scheduled for a moment
// of that clock and runs on the worker only while Advance is in progress, so a run depends on the order of
// the app's calls and never on how fast the machine is. The worker never reads the wall clock.
//
// Where there are no threads (a web page without cross-origin isolation) the work is kept as timers on the
// same clock instead: Advance fires the due ones on the calling thread, in the same order and at the same
// Advance as the thread would have run them, so the app sees the same results on the same frames.
class SdkWorker {
  public:
    enum class Delivery { Thread, Timers };
    // Thread on the desktop, Timers in the browser build; tests may switch it for workers made later.
    static Delivery DefaultDelivery();
    static void SetDefaultDelivery(Delivery delivery);

    explicit SdkWorker(Delivery delivery = DefaultDelivery());
    ~SdkWorker();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    // Any thread. Work due at or before the clock runs at the next Advance (never inside this call).
    void Schedule(double due, std::function<void()> work);
    // Moves the clock to realNow (it never goes back) and returns once the worker has run every piece of work
    // due by then, including work that the delivered work scheduled for the same span. Call it from the app's
    // main thread; from the worker itself it only moves the clock.
    void Advance(double realNow);
    // Runs what is due at the current clock, as Advance(Now()).
    void Flush();
    double Now() const;
    // Drops pending work and joins the thread (from inside delivered work the destructor joins it); later
    // Schedule calls are ignored.
    void Stop();

    // The thread that runs the work: the worker's own, or with timers the thread that made this object.
    std::thread::id ThreadId() const;
    // Inside delivered work: on the worker's thread, or with timers while Advance is firing them.
    bool OnWorkerThread() const;
    Delivery GetDelivery() const { return delivery_; }

  private:
    // Equal due times keep the order in which they were scheduled.
    using Key = std::pair<double, std::uint64_t>;

    void Run();
    void FireTimers(std::unique_lock<std::mutex>& lock);
    bool HasDueLocked() const;

    const Delivery delivery_;
    const std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<bool> firing_{false};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<Key, std::function<void()>> queue_;
    std::uint64_t nextSeq_ = 0;
    double now_ = 0;
    int advancing_ = 0;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace kits
