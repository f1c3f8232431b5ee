#pragma once
// The main menu: restores the volumes and the steering choice when it starts, spins the play button, opens
// and closes the settings and more-games sub-screens, stores the steering option and the two volumes, opens
// the store pages, starts the game and quits.
#include "engine/core/Component.h"

namespace cv {

class AudioSource;
class GameObject;
class Slider;

class MainManager : public Behaviour {
  public:
    GameObject* Screens = nullptr;
    GameObject* MainPanel = nullptr;
    GameObject* PlayBtn = nullptr;
    GameObject* SteerBtn = nullptr;
    Slider* SoundSlider = nullptr;
    AudioSource* SoundSource = nullptr;
    Slider* MusicSlider = nullptr;
    AudioSource* MusicSource = nullptr;

    static constexpr float kPlaySpinDegreesPerSecond = 20;
    static constexpr int kLevelSelectionScene = 2;

    void Start() override;
    void Update() override;

    void PlayGame();
    void BtnEvent(int num);
    void CrossBtn(GameObject* obj);
    void ExitGame();
    void SteeringOptions(int num);
    void RateUs();
    void MoreAppslink();
    void GetSounds();
    void SetMusic();
    void SetSound();
};

} // namespace cv
