#pragma once
// The in-level user interface: the screens of a level (objective, instruction and gang-warning dialogs,
// pause, results, rate-us) with the cash award, the unlock of the next level, result events and ad requests;
// and the control modes (car, on foot, shooting), the driving camera's three views and the steering controls.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/mission/GameplayLayout.h"

namespace cv {

class AudioSource;
class GameObject;
class GamePlay;
class Slider;
class Text;

class UIManager : public Behaviour {
  public:
    GameObject* Screens = nullptr;
    GameObject* CarControls = nullptr;
    GameObject* CharacterControl = nullptr;
    GameObject* Shootingcontrol = nullptr;
    GameObject* ui_manager = nullptr;
    int cam_num = 0;
    Text* Cash_text = nullptr;
    Text* Time_text = nullptr;
    std::vector<std::string> Objectivetext;
    Text* Obj_text = nullptr;
    Text* Obj_text2 = nullptr;
    std::vector<std::string> InstructionText;
    GameObject* SteerBtn = nullptr;
    int shift = 0;
    GameObject* HealthBar = nullptr;
    GameObject* S_Control = nullptr;
    // Declared by the screens' layout but used by no operation.
    Slider* SoundSlider = nullptr;
    Slider* MusicSlider = nullptr;
    AudioSource* SoundSource = nullptr;
    AudioSource* MusicSource = nullptr;
    GameObject* ControlsShift = nullptr;
    GameObject* BlastObject = nullptr;
    std::vector<GameObject*> SteeringBtns;
    static float health_01;
    static float health_02;

    // The time's-up continue offer on the level-failed screen, shown only when the clock ran out.
    GameObject* TimesUpOffer = nullptr;

    // Cash paid for a completed level.
    static constexpr int kCashAward = 5000;

    void Start() override;

    // Screens.
    void GetCash();
    void DeActivateScreen();
    void ObjectiveDlg();
    void InstructionObjective();
    void InstructionObjective2();
    void Ok2(GameObject* obj);
    void CrossBtn(GameObject* obj);
    void PauseBtn();
    void Resume(GameObject* obj);
    void LevelComplete();
    void LevelFailed();
    void AllLevelComplete();
    void RateUsLink();
    void Home();
    void Retry(GameObject* obj);
    void Next();
    void RateUsBtn();
    void RateUsBtn2();

    // Control modes and camera views.
    void ActivateCarControls();
    void ActivateCharacterControls();
    void ActivateShootingControls();
    void ControlShiftiing();
    void CameraSetting();
    void SteeringOptions(int num);
    void SteerValue();

  private:
    GamePlay* Game() const;
    GameObject* ScreenAt(GameScreen s) const;
    int Level() const;
};

} // namespace cv
