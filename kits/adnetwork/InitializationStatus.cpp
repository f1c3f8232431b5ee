/*
 * Keeps the adapter list in the order given and searches it linearly.
 */
#include "kits/adnetwork/InitializationStatus.h"

namespace kits {

InitializationStatus::InitializationStatus(std::vector<Entry> adapters) : adapters_(std::move(adapters)) {}

// The first match wins; the pointer refers into adapters_, so it must not outlive this object.
const AdapterStatus* InitializationStatus::Find(const std::string& adapterClassName) const {
    for (const auto& [name, status] : adapters_)
        if (name == adapterClassName) return &status;
    return nullptr;
}

} // namespace kits
