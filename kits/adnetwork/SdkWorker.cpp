#include "kits/adnetwork/SdkWorker.h"

#include <algorithm>

namespace kits {

namespace {
// Frame times are sums of 1/fps steps; a latency of 0.3 s must land on the frame that reaches 0.3.
constexpr double kClockTolerance = 1e-9;

#ifdef __EMSCRIPTEN__
std::atomic<SdkWorker::Delivery> gDefaultDelivery{SdkWorker::Delivery::Timers};
#else
std::atomic<SdkWorker::Delivery> gDefaultDelivery{SdkWorker::Delivery::Thread};
#endif
} // namespace

SdkWorker::Delivery SdkWorker::DefaultDelivery() {
    return gDefaultDelivery.load();
}

void SdkWorker::SetDefaultDelivery(Delivery delivery) {
    gDefaultDelivery.store(delivery);
}

SdkWorker::SdkWorker(Delivery delivery) : delivery_(delivery) {
    if (delivery_ == Delivery::Thread) thread_ = std::thread([this] { Run(); });
}

std::thread::id SdkWorker::ThreadId() const {
    return delivery_ == Delivery::Thread ? thread_.get_id() : owner_;
}

bool SdkWorker::OnWorkerThread() const {
    if (delivery_ == Delivery::Thread) return std::this_thread::get_id() == thread_.get_id();
    return firing_.load() && std::this_thread::get_id() == owner_;
}

SdkWorker::~SdkWorker() {
    Stop();
    if (!thread_.joinable()) return;
    // Work that destroys its own worker cannot wait for itself; anything else waits for the thread to leave.
    if (OnWorkerThread())
        thread_.detach();
    else
        thread_.join();
}

void SdkWorker::Schedule(double due, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    queue_.emplace(Key{due, nextSeq_++}, std::move(work));
    if (advancing_ > 0) wake_.notify_all();
}

void SdkWorker::Advance(double realNow) {
    std::unique_lock lock(mutex_);
    now_ = std::max(now_, realNow);
    if (stop_ || OnWorkerThread()) return;
    if (delivery_ == Delivery::Timers) {
        FireTimers(lock);
        return;
    }
    ++advancing_;
    wake_.notify_all();
    idle_.wait(lock, [this] { return stop_ || (!running_ && !HasDueLocked()); });
    --advancing_;
}

void SdkWorker::Flush() {
    Advance(Now());
}

double SdkWorker::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SdkWorker::Stop() {
    std::map<Key, std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    idle_.notify_all();
    // From inside delivered work the thread is still in use: it leaves once that work returns, and the
    // destructor joins it. A detach here let the owner free the worker under the thread's feet.
    if (thread_.joinable() && !OnWorkerThread()) thread_.join();
}

// Timers fire one by one with the lock released, so that fired work may schedule more (due now: it fires in
// this same call, as on the worker thread) or call back into the SDK.
void SdkWorker::FireTimers(std::unique_lock<std::mutex>& lock) {
    firing_ = true;
    while (!stop_ && HasDueLocked()) {
        auto node = queue_.extract(queue_.begin());
        lock.unlock();
        node.mapped()();
        node = {};
        lock.lock();
    }
    firing_ = false;
}

bool SdkWorker::HasDueLocked() const {
    return !queue_.empty() && queue_.begin()->first.first <= now_ + kClockTolerance;
}

void SdkWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (advancing_ > 0 && HasDueLocked()); });
        if (stop_) return;
        auto node = queue_.extract(queue_.begin());
        running_ = true;
        lock.unlock();
        node.mapped()();
        node = {}; // captured state dies outside the lock
        lock.lock();
        running_ = false;
        if (!HasDueLocked()) idle_.notify_all();
    }
}

} // namespace kits
