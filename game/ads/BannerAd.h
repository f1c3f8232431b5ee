#pragma once
// A banner unit: one banner view at a time, its ad-unit ids tried in turn. It stays busy while the banner is
// on screen, so a second show request is ignored until the banner is hidden.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/AdRotation.h"
#include "game/ads/LifeToken.h"
#include "game/ads/SdkValues.h"
#include "kits/adnetwork/AdEvent.h"
#include "kits/adnetwork/BannerView.h"

namespace cv {

class BannerAd : public Behaviour {
  public:
    std::shared_ptr<kits::BannerView> AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;
    AdSizeValue BannerSize;
    kits::AdPosition BannerPos = kits::AdPosition::Top;
    bool AdHideCalled = false;

    void OnDestroy() override;

    void ShowAd(kits::AdPosition adPosition, AdSizeValue _adSize);
    void HideAd();
    void LoadAd();
    void AdLoaded();
    void AdFailedtoLoad(LoadErrorValue obj);

  private:
    void DetachHandlers();

    kits::AdEvent<>::HandlerId loadedHandler_ = 0;
    kits::AdEvent<const kits::LoadAdError&>::HandlerId failedHandler_ = 0;
    LifeToken life_;
};

} // namespace cv
