#pragma once
#include <string>

namespace kits {

// How one mediation adapter came out of the SDK start.
class AdapterStatus {
  public:
    enum class State { Ready, NotReady, Other };

    AdapterStatus(State state, std::string description);

    State GetState() const { return state_; }
    const std::string& GetDescription() const { return description_; }

  private:
    State state_;
    std::string description_;
};

} // namespace kits
