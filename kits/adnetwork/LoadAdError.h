#pragma once
#include <string>

#include "kits/adnetwork/AdError.h"

namespace kits {

// Why a load of an ad-unit id failed.
class LoadAdError : public AdError {
  public:
    LoadAdError(int code, std::string message, std::string adUnitId);

    const std::string& GetAdUnitId() const { return adUnitId_; }

  private:
    std::string adUnitId_;
};

} // namespace kits
