/*
 * Stores an error's code, message and domain, and joins them into one line of text for display.
 */
#include "kits/adnetwork/AdError.h"

#include <utility>

namespace kits {

AdError::AdError(int code, std::string message, std::string domain)
    : code_(code), message_(std::move(message)), domain_(std::move(domain)) {}

std::string AdError::ToString() const {
    return "Code " + std::to_string(code_) + " (" + domain_ + "): " + message_;
}

} // namespace kits
