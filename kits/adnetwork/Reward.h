#pragma once
#include <string>

namespace kits {

// What a rewarded ad grants once it has been watched.
struct Reward {
    std::string type = "coins";
    double amount = 1;
};

} // namespace kits
