#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace kits {

// An SDK event with attachable handlers. Attach and Detach are safe from any thread, also while the event is
// being raised on another; a handler detached during a raise may still get that one call.
template <class... Args> class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = std::uint64_t;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    HandlerId Attach(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }

    // False when no handler has that id (already detached).
    bool Detach(HandlerId id) {
        std::lock_guard lock(mutex_);
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }

    std::size_t HandlerCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

    // Raised by the SDK. Handlers run outside the lock so they may attach, detach or call back into the SDK.
    void Invoke(Args... args) const {
        std::vector<std::pair<HandlerId, Handler>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& entry : copy)
            entry.second(args...);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<HandlerId, Handler>> handlers_;
    HandlerId lastId_ = 0;
};

} // namespace kits
