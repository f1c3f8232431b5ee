#pragma once
// Process-wide start-up flags that screens test before they touch ads or outside links. The ad plug-in layer
// (AdsRuntime) reports itself ready through onPluginsReady on the main thread once the ad network SDK has
// started.
#include "engine/core/Component.h"

namespace cv {

class PluginsInitialization : public Behaviour {
  public:
    static bool isPluginInitialized;
    static bool isRewarded;
    static bool isConsent;

    void Awake() override {}
    void RegisterEvents() {}
    static void onPluginsReady();
};

} // namespace cv
