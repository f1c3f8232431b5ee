/*
 * Tags the ad as app-open for the shared base and shows it without a reward callback.
 */
#include "kits/adnetwork/AppOpenAd.h"

#include <utility>

namespace kits {

AppOpenAd::AppOpenAd(std::string adUnitId, ScreenOrientation orientation, std::weak_ptr<AdNetworkCore> core)
    : FullScreenAd(AdKind::AppOpen, std::move(adUnitId), std::move(core)), orientation_(orientation) {}

void AppOpenAd::Show() {
    Present(nullptr);
}

} // namespace kits
