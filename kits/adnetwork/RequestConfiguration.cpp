/*
 * Replaces the whole test-device list and returns itself for chained calls.
 */
#include "kits/adnetwork/RequestConfiguration.h"

#include <utility>

namespace kits {

RequestConfiguration& RequestConfiguration::SetTestDeviceIds(std::vector<std::string> ids) {
    testDeviceIds_ = std::move(ids);
    return *this;
}

} // namespace kits
