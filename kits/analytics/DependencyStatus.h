#pragma once
#include <string_view>

namespace kits {

// Outcome of the analytics SDK's dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The enumerator's own name ("Available", "UnavailableMissing", ...), as the game writes it to its log.
std::string_view DependencyStatusName(DependencyStatus status);

} // namespace kits
