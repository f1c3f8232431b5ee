/*
 * Forwards the mission scripts' requests to the level selection, the start-up flag, the services
 * and the van's playerAI. The service calls go through Live first, while the van calls look up the
 * component each time, so no pointer is cached here.
 */
#include "game/mission/MissionBridge.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Liveness.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/FireBaseInitialization.h"
#include "game/ads/PluginsInitialization.h"
#include "game/driving/playerAI.h"
#include "game/frontend/LevelSelection.h"

namespace cv::mission {
namespace {
// A service's static instance, when it is alive (a scene loaded on its own has none).
template <class T> T* Live(T* instance) {
    // The null test must come first; a static pointer may also be set while its component is no
    // longer live.
    return instance && IsLiveComponent(instance) ? instance : nullptr;
}
} // namespace

int LevelIndex() {
    // Read straight from the static, so it needs no live instance.
    return LevelSelection::Level_Index;
}

bool PluginsInitialized() {
    return PluginsInitialization::isPluginInitialized;
}

void ShowInterstitial() {
    if (auto* ads = Live(AdsManagerWrapper::Instance)) ads->ShowInterstitial();
}

void HideBanner() {
    if (auto* ads = Live(AdsManagerWrapper::Instance)) ads->HideBanner();
}

void LogEvent(const std::string& name) {
    if (auto* analytics = Live(FireBaseInitialization::Instance)) analytics->LogEvent(name);
}

void CarSetAtAI(GameObject* van) {
    if (auto* ai = van ? van->GetComponent<playerAI>() : nullptr) ai->CarSetAtAI();
}

void SetGangObj(GameObject* van, GameObject* group) {
    // A null group is stored as it is.
    if (auto* ai = van ? van->GetComponent<playerAI>() : nullptr) ai->gangObj = group;
}

} // namespace cv::mission
