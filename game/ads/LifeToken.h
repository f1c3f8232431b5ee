#pragma once
// SDK results reach the ad layer on the main thread, but possibly after the script that asked for them is
// gone (its scene unloaded, a second service destroyed). A script keeps a LifeToken as a member and wraps its
// callbacks with Guard: once the script is freed, a late result is dropped instead of touching freed memory.
#include <memory>
#include <utility>

namespace cv {

class LifeToken {
  public:
    LifeToken() = default;
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    // Main-thread callbacks only: the check and the call are not atomic against the owner's destruction.
    template <class F> auto Guard(F fn) const {
        return [alive = std::weak_ptr<const bool>(alive_), fn = std::move(fn)](auto&&... args) {
            if (alive.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace cv
