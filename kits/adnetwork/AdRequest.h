#pragma once
#include <string>
#include <vector>

namespace kits {

// The targeting sent with one load. An empty request is the common case.
class AdRequest {
  public:
    AdRequest& SetNonPersonalized(bool nonPersonalized);
    AdRequest& AddKeyword(std::string keyword);

    bool IsNonPersonalized() const { return nonPersonalized_; }
    const std::vector<std::string>& Keywords() const { return keywords_; }

  private:
    bool nonPersonalized_ = false;
    std::vector<std::string> keywords_;
};

} // namespace kits
