#pragma once
#include <string>
#include <vector>

namespace kits {

// Settings applied to every later request, set once through AdNetwork::SetRequestConfiguration.
class RequestConfiguration {
  public:
    RequestConfiguration& SetTestDeviceIds(std::vector<std::string> ids);
    const std::vector<std::string>& GetTestDeviceIds() const { return testDeviceIds_; }

  private:
    std::vector<std::string> testDeviceIds_;
};

} // namespace kits
