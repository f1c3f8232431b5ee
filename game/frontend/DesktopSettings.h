#pragma once
// The settings screen's desktop page and its controls page: full screen or a window, drawing quality and
// the frames-a-second counter, each a row of options with a mark on the chosen one. A choice is stored at
// once (DesktopPrefs); the window program applies it, a headless run only keeps it.
#include <cstdint>

#include "engine/core/Component.h"

namespace cv {

class GameObject;

class DesktopSettings : public Behaviour {
  public:
    GameObject* SettingsScreen = nullptr;
    GameObject* DesktopScreen = nullptr;
    GameObject* ControlsScreen = nullptr;
    // Rows of options; child 0 of each option is its selection mark.
    GameObject* DisplayBtn = nullptr;
    GameObject* QualityBtn = nullptr;
    GameObject* FpsBtn = nullptr;

    void Start() override;
    void Update() override;

    void OpenDesktop();
    void BackToSettings();
    void OpenControls();
    void CloseControls();
    void SetDisplay(int num); // 0 a window, 1 full screen
    void SetQuality(int num); // 0 chosen by the driver, 1 low, 2 high
    void SetFps(int num);     // 0 hidden, 1 shown

  private:
    void ShowMarks();
    uint32_t shownRevision_ = 0;
};

} // namespace cv
