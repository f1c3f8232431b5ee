#pragma once
#include <string>
#include <utility>
#include <vector>

#include "kits/adnetwork/AdapterStatus.h"

namespace kits {

// What the SDK start reports: every adapter's status by adapter class name, in a fixed order.
class InitializationStatus {
  public:
    using Entry = std::pair<std::string, AdapterStatus>;

    explicit InitializationStatus(std::vector<Entry> adapters);

    const std::vector<Entry>& GetAdapterStatusMap() const { return adapters_; }
    // Null when no adapter has that class name.
    const AdapterStatus* Find(const std::string& adapterClassName) const;

  private:
    std::vector<Entry> adapters_;
};

} // namespace kits
