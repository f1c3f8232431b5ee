/*
 * Builds one adapter's outcome, moving the description in without a copy.
 */
#include "kits/adnetwork/AdapterStatus.h"

#include <utility>

namespace kits {

AdapterStatus::AdapterStatus(State state, std::string description)
    : state_(state), description_(std::move(description)) {}

} // namespace kits
