#pragma once
// The level-selection screen: shows each of the ten levels as unlocked, offered for a video or locked,
// records the chosen level in Level_Index, fills the loading bar over five seconds and then loads the
// gameplay scene.
#include <vector>

#include "engine/core/Component.h"

namespace cv {

class AudioSource;
class GameObject;

class LevelSelection : public Behaviour {
  public:
    std::vector<GameObject*> Levels;
    static int Level_Index;
    GameObject* Panel = nullptr;
    GameObject* Loadingbar = nullptr;
    AudioSource* SoundSource = nullptr;
    AudioSource* MusicSource = nullptr;

    // An empty bar fills in five seconds of game time.
    static constexpr float kFillPerSecond = 0.2f;
    static constexpr int kStartupScene = 0;

    void Start() override;
    void Update() override;

    void LevelActivate();
    void LevelSelected(int num);
    void NextScene();
    void BackBtn();
    void GetSounds();

    int NNum() const { return n_num; }
    bool Flag() const { return flag; }

  private:
    int n_num = 0;
    bool flag = false;
};

} // namespace cv
