#pragma once
// The mission scripts' calls into other folders: the chosen level, the start-up flag, the ad service,
// analytics and the van's gunman. Services are reached through their static `Instance`; a missing one (the
// gameplay scene loaded on its own) turns the call into nothing.
#include <string>

namespace cv {

class GameObject;

namespace mission {

// `LevelSelection.Level_Index`: the chosen level number.
int LevelIndex();
// `PluginsInitialization.isPluginInitialized`.
bool PluginsInitialized();

// Through `AdsManagerWrapper.Instance`.
void ShowInterstitial();
void HideBanner();
// Through `FireBaseInitialization.Instance.LogEvent`.
void LogEvent(const std::string& name);

// The van's `playerAI`: hands the van to its navigation agent toward the stage.
void CarSetAtAI(GameObject* van);
// The van's `playerAI.gangObj`.
void SetGangObj(GameObject* van, GameObject* group);

} // namespace mission
} // namespace cv
