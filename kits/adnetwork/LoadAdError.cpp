/*
 * Adds the ad-unit id to the base error's code and message.
 */
#include "kits/adnetwork/LoadAdError.h"

#include <utility>

namespace kits {

LoadAdError::LoadAdError(int code, std::string message, std::string adUnitId)
    : AdError(code, std::move(message)), adUnitId_(std::move(adUnitId)) {}

} // namespace kits
