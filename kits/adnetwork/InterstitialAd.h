/*
 * Declares the interstitial kind of full-screen ad, which adds no state to the shared base; the
 * private constructor leaves creation to AdNetwork.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "kits/adnetwork/FullScreenAd.h"
#include "kits/adnetwork/LoadAdError.h"

namespace kits {

class InterstitialAd final : public FullScreenAd {
  public:
    // Exactly one of the two is set.
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;

    void Show();

  private:
    friend class AdNetwork;
    InterstitialAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core);
};

} // namespace kits
