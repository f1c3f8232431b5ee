/*
 * Chained setters fill in a request by returning the same object; keywords accumulate in order,
 * duplicates included.
 */
#include "kits/adnetwork/AdRequest.h"

#include <utility>

namespace kits {

AdRequest& AdRequest::SetNonPersonalized(bool nonPersonalized) {
    nonPersonalized_ = nonPersonalized;
    return *this;
}

AdRequest& AdRequest::AddKeyword(std::string keyword) {
    keywords_.push_back(std::move(keyword));
    return *this;
}

} // namespace kits
