#pragma once
// Put on a screen: asks for an interstitial each time the screen is shown, once the ad plug-ins are ready.
#include "engine/core/Component.h"

namespace cv {

class ShowAds : public Behaviour {
  public:
    void OnEnable() override;
    void TestingAd();
};

} // namespace cv
