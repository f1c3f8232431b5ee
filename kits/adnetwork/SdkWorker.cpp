#include "kits/adnetwork/SdkWorker.h"

#include <algorithm>

namespace kits {

namespace {
// Frame times are sums of 1/fps steps; a latency of 0.3 s must land on the frame that reaches 0.3.
constexpr double kClockTolerance = 1e-9;
} // namespace

SdkWorker::SdkWorker() : thread_([this] { Run(); }) {}

SdkWorker::~SdkWorker() {
    Stop();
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
    if (!thread_.joinable()) return;
    if (OnWorkerThread())
        thread_.detach();
    else
        thread_.join();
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
