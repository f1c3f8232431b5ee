#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kits {

// Work handed from SDK threads to the app's main thread: Post from any thread, Drain once per frame on the
// main thread. Both stand-in SDKs can post into one queue the app owns.
class MainThreadQueue {
  public:
    void Post(std::function<void()> work);
    // Runs, in order, the work posted before this call; work posted while draining waits for the next Drain.
    // Returns how many ran.
    std::size_t Drain();
    std::size_t Pending() const;

    // A callable that, wherever it is called, posts fn with copies of its arguments to this queue.
    // The queue must outlive the callable.
    template <class... A> std::function<void(A...)> Bind(std::function<void(A...)> fn) {
        return [this, fn = std::move(fn)](A... args) {
            Post(
                [fn, tuple = std::make_tuple(std::decay_t<A>(args)...)]() mutable { std::apply(fn, tuple); });
        };
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace kits
