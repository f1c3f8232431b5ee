/*
 * Holds three start-up flags and raises the first when the plug-in layer reports ready. The other
 * two are only defined, exposed and reset here, so their values are set elsewhere.
 */
#include "game/ads/PluginsInitialization.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace cv {

bool PluginsInitialization::isPluginInitialized = false;
bool PluginsInitialization::isRewarded = false;
bool PluginsInitialization::isConsent = false;

void PluginsInitialization::onPluginsReady() {
    isPluginInitialized = true;
    Log::Info("Plugins Initialized Successfully.....!!!");
}

CV_REGISTER_CLASS(PluginsInitialization) {
    r.Static("isPluginInitialized", &PluginsInitialization::isPluginInitialized);
    r.Static("isRewarded", &PluginsInitialization::isRewarded);
    r.Static("isConsent", &PluginsInitialization::isConsent);
    r.Op("RegisterEvents", &PluginsInitialization::RegisterEvents);
    r.StaticOp("onPluginsReady", &PluginsInitialization::onPluginsReady);
    // Static flags outlive any object, so a reset has to put each one back to false.
    r.ResetStatics([] {
        PluginsInitialization::isPluginInitialized = false;
        PluginsInitialization::isRewarded = false;
        PluginsInitialization::isConsent = false;
    });
}

} // namespace cv
