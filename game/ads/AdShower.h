#pragma once
// Put on a panel: half a second of real time after the panel is shown it asks for the top banner, the
// rectangle banner and an interstitial as its flags say; when the panel goes, the rectangle banner gives way
// to the top banner again.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace cv {

class AdShower : public Behaviour {
  public:
    bool ShowBanner = false;
    bool ShowRectBanner = false;
    bool ShowIntestitial = false;

    static constexpr float kDelay = 0.5f; // real seconds, so it also runs while the game is paused

    void OnEnable() override;
    void OnDisable() override;

    Routine ShowAds();
    // What the registry's `ShowAds` does: starts that routine on this panel.
    void StartShowAds();
};

} // namespace cv
