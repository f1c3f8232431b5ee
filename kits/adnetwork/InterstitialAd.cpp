/*
 * Tags the ad as interstitial for the shared base and shows it without a reward callback.
 */
#include "kits/adnetwork/InterstitialAd.h"

#include <utility>

namespace kits {

InterstitialAd::InterstitialAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core)
    : FullScreenAd(AdKind::Interstitial, std::move(adUnitId), std::move(core)) {}

void InterstitialAd::Show() {
    Present(nullptr);
}

} // namespace kits
