/*
 * Drives the level's dialogs, result screens and control layouts. Start resets the run state,
 * chooses the car layout and opens the objective dialog with time stopped; button operations and
 * mission code then call the other methods. GamePlay and Timer are read from the object in
 * ui_manager, while cash, steering choice and level unlocks live in Prefs. Time scale is shared by
 * the whole game, so a method that stops it relies on a later button to start it again. The shift
 * and cam_num fields remember the current control mode and camera view between presses.
 */
#include "game/mission/UIManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/mission/GamePlay.h"
#include "game/mission/LevelTraits.h"
#include "game/mission/MissionBridge.h"
#include "game/mission/MissionKits.h"
#include "game/mission/ObjectLinks.h"
#include "game/mission/Timer.h"
#include "game/scenes/GameContent.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

float UIManager::health_01 = 0;
float UIManager::health_02 = 0;

namespace {
constexpr int kSceneMenu = 1;
constexpr int kSceneLevelSelect = 2;
constexpr int kSceneGameplay = 3;

void AddCash() {
    // A total near the int limit stays at the limit instead of wrapping to a negative one.
    const int32_t cash = Prefs::GetInt("AllCash", 0);
    constexpr int32_t award = UIManager::kCashAward;
    // The limit is tested before adding, so the sum can't overflow: above 2147478647 (2147483647 -
    // 5000) the total becomes 2147483647, and at or below it the award is added in full.
    Prefs::SetInt("AllCash", cash > INT32_MAX - award ? INT32_MAX : cash + award);
}
} // namespace

GamePlay* UIManager::Game() const {
    return ui_manager ? ui_manager->GetComponent<GamePlay>() : nullptr;
}
// The enum value is used directly as a child index, so the order of children under Screens must
// match GameScreen.
GameObject* UIManager::ScreenAt(GameScreen s) const {
    return ChildOf(Screens, int(s));
}
int UIManager::Level() const {
    return mission::LevelIndex();
}

// The order matters: the screens are cleared before the objective dialog opens, or the dialog
// would be hidden again. That dialog also overrides the time scale of 1 set at the top, so the
// level begins paused.
void UIManager::Start() {
    Time::SetTimeScale(1);
    cam_num = 0;
    shift = 0;
    GetCash();
    ActivateCarControls();
    DeActivateScreen();
    ObjectiveDlg();
    // Passing the stored choice back in saves the same value again, but also brings the option
    // markers and the steering controls into line with it.
    SteeringOptions(Prefs::GetInt("steer", 0));
    if (TraitsOfLevel(Level()).healthBarHidden) Show(HealthBar, false);
    if (mission::PluginsInitialized()) mission::HideBanner();
}

// ---- screens ----

void UIManager::GetCash() {
    if (Cash_text) Cash_text->text = std::to_string(Prefs::GetInt("AllCash", 0));
}

void UIManager::DeActivateScreen() {
    if (!Screens) return;
    for (int i = 0; i < Screens->ChildCount(); ++i)
        Screens->Child(i)->SetActive(false);
}

// A level with no entry in Objectivetext keeps the text already in the label; the dialog still
// opens and time still stops.
void UIManager::ObjectiveDlg() {
    Time::SetTimeScale(0);
    int level = Level();
    if (Obj_text && level >= 0 && level < int(Objectivetext.size()))
        Obj_text->text = Objectivetext[size_t(level)];
    Show(ScreenAt(GameScreen::Objective), true);
}

// Reuses the objective screen and its label for the first instruction. Unlike ObjectiveDlg it
// leaves the time scale alone, so play goes on behind it.
void UIManager::InstructionObjective() {
    if (Obj_text && !InstructionText.empty()) Obj_text->text = InstructionText[0];
    Show(ScreenAt(GameScreen::Objective), true);
}

// Shows the second instruction on the gang screen and stops time. Ok2 starts time again and also
// moves the gang stage on.
void UIManager::InstructionObjective2() {
    if (Obj_text2 && InstructionText.size() > 1) Obj_text2->text = InstructionText[1];
    Show(ScreenAt(GameScreen::Gang), true);
    Time::SetTimeScale(0);
}

// Closing the dialog and restarting time come before the GamePlay check, so the player isn't left
// paused if the link is absent. Only then is the first child of this level's Gangsters group
// hidden and GangstersTriggers called.
void UIManager::Ok2(GameObject* obj) {
    Show(obj, false);
    Time::SetTimeScale(1);
    GamePlay* game = Game();
    if (!game) return;
    Show(ChildOf(ChildOf(game->Gangsters, Level()), 0), false);
    game->GangstersTriggers();
}

void UIManager::CrossBtn(GameObject* obj) {
    Time::SetTimeScale(1);
    Show(obj, false);
}

// The Screens root is activated first because a child can't be visible under an inactive parent.
void UIManager::PauseBtn() {
    Show(Screens, true);
    GameObject* pause = ScreenAt(GameScreen::Pause);
    Log::Info("PauseBtn " + (pause ? pause->Name() : std::string()));
    Time::SetTimeScale(0);
    Show(pause, true);
    mission::ShowInterstitial();
}

void UIManager::Resume(GameObject* obj) {
    Time::SetTimeScale(1);
    Show(obj, false);
    Log::Info("Resume " + (obj ? obj->Name() : std::string()));
}

// Pays the award, but doesn't unlock the next level; Next does that when pressed. Each call adds
// the cash again, so call it once per win. The finish time is copied from Timer as ready-made text
// and stays unchanged if there is no Timer.
void UIManager::LevelComplete() {
    Time::SetTimeScale(0);
    if (GamePlay* game = Game()) Show(game->FPControl, false);
    AddCash();
    // The result screen shows the new total at once, not only from the next level on.
    GetCash();
    if (Time_text)
        if (Timer* t = ui_manager ? ui_manager->GetComponent<Timer>() : nullptr)
            Time_text->text = t->levelCompTime;
    Show(ScreenAt(GameScreen::Complete), true);
    mission::LogEvent("kzt_level_" + std::to_string(Level()) + "_completed");
    RateUsLink();
    mission::ShowInterstitial();
}

void UIManager::LevelFailed() {
    Time::SetTimeScale(0);
    if (GamePlay* game = Game()) Show(game->FPControl, false);
    // Another minute on the clock is offered only when the clock is what ended the level.
    Timer* t = ui_manager ? ui_manager->GetComponent<Timer>() : nullptr;
    // Both conditions must hold: with timeup set but 12 seconds left the offer stays hidden, as it
    // does without a Timer.
    Show(TimesUpOffer, t && Timer::timeup && t->time <= 0);
    Show(ScreenAt(GameScreen::Failed), true);
    mission::LogEvent("kzt_level_" + std::to_string(Level()) + "_failed");
    RateUsLink();
}

// Pays the same award as LevelComplete, but writes no finish time, logs no event and asks for no
// rating or ad.
void UIManager::AllLevelComplete() {
    Time::SetTimeScale(0);
    if (GamePlay* game = Game()) Show(game->FPControl, false);
    AddCash();
    GetCash();
    Show(ScreenAt(GameScreen::AllComplete), true);
}

void UIManager::RateUsLink() {
    if (TraitsOfLevel(Level()).rateUs) Show(ScreenAt(GameScreen::RateUs), true);
}

void UIManager::Home() {
    // The result and pause screens leave time stopped, and the scale isn't tied to a scene, so it
    // is restored before loading.
    Time::SetTimeScale(1);
    SceneManager::LoadScene(kSceneMenu);
    mission::ShowInterstitial();
}

void UIManager::Retry(GameObject*) {
    Time::SetTimeScale(1);
    SceneManager::LoadScene(kSceneGameplay);
}

// Records the unlock under the key of the following level: from level 3 it stores 1 in "level4".
// Level 8 writes "level9", the highest key used here; above 8 nothing is stored or loaded.
void UIManager::Next() {
    int level = Level();
    if (level > 8) return;
    Prefs::SetInt("level" + std::to_string(level + 1), 1);
    SceneManager::LoadScene(kSceneLevelSelect);
    mission::ShowInterstitial();
}

void UIManager::RateUsBtn() {
    if (!mission::PluginsInitialized()) return;
    if (Application* app = Application::Current()) app->OpenURL(GameContent::Get().settings.links.storePage);
}

// The prompt is closed first, so it goes away even when RateUsBtn returns early because the
// plug-ins aren't ready.
void UIManager::RateUsBtn2() {
    Show(ScreenAt(GameScreen::RateUs), false);
    RateUsBtn();
}

// ---- control modes ----

void UIManager::ActivateCarControls() {
    // The three Activate methods each set the whole layout, hiding the other modes' controls as
    // well as showing their own, so they can be called from any mode.
    GamePlay* game = Game();
    Show(CarControls, true);
    if (game) Show(game->MainCam, true);
    Show(CharacterControl, false);
    Show(Shootingcontrol, false);
    if (game) Show(game->FPControl, false);
    Show(HealthBar, !TraitsOfLevel(Level()).healthBarHidden);
    // S_Control appears only in gunfight levels once gang_flag is set. Otherwise this method
    // leaves it as it was.
    if (game && TraitsOfLevel(Level()).gunfight && game->gang_flag) Show(S_Control, true);
    // The steering groups sit inside CarControls, so the saved choice is applied again whenever
    // the car layout returns.
    SteerValue();
}

void UIManager::ActivateCharacterControls() {
    GamePlay* game = Game();
    Show(CarControls, false);
    Show(CharacterControl, true);
    if (game) Show(game->MainCam, false);
    Show(Shootingcontrol, false);
    if (game) Show(game->FPControl, false);
    Show(HealthBar, false);
    if (TraitsOfLevel(Level()).gunfight) Show(S_Control, false);
}

void UIManager::ActivateShootingControls() {
    GamePlay* game = Game();
    Show(CarControls, false);
    if (game) Show(game->MainCam, false);
    Show(CharacterControl, false);
    // Shooting shows the health bar regardless of healthBarHidden, unlike the car layout.
    Show(HealthBar, true);
    Show(Shootingcontrol, true);
    if (game) Show(game->FPControl, true);
    if (game) mission::CarSetAtAI(game->Van);
}

// Toggles between driving (shift 0) and shooting (shift 1). The van has one mover at a time:
// VehicleController with a simulated body, or NavAgent with a kinematic one.
void UIManager::ControlShiftiing() {
    Log::Info("Shift vlue " + std::to_string(shift));
    GamePlay* game = Game();
    GameObject* van = game ? game->Van : nullptr;
    NavAgent* nav = van ? van->GetComponent<NavAgent>() : nullptr;
    VehicleController* vc = van ? van->GetComponent<VehicleController>() : nullptr;
    if (shift != 0) {
        shift = 0;
        // The agent is switched off before the body simulates again, so the two never move the van
        // together.
        if (nav) nav->SetEnabled(false);
        kits::SetKinematic(van, false);
        if (vc) vc->SetEnabled(true);
        ActivateCarControls();
    } else {
        shift = 1;
        // The agent owns the van's pose from here on, so the body stops simulating.
        kits::SetKinematic(van, true);
        if (nav) nav->SetEnabled(true);
        if (vc) vc->SetEnabled(false);
        ActivateShootingControls();
    }
}

// Each press steps to the next view: cam_num 0 goes to 1 with the first anchor, 1 goes to 2 with
// the second, and 2 returns to 0 with the smooth camera. Other values change nothing.
void UIManager::CameraSetting() {
    GamePlay* game = Game();
    GameObject* cam = game ? game->MainCam : nullptr;
    // Gives null when the level has fewer anchors than asked for, instead of reading past the
    // list.
    auto anchor = [&](int i) {
        return game && i < int(game->CamTarget.size()) ? game->CamTarget[size_t(i)] : nullptr;
    };
    switch (cam_num) {
    case 0:
        cam_num = 1;
        kits::FixedCamera(cam, anchor(0));
        break;
    case 1:
        cam_num = 2;
        kits::FixedCamera(cam, anchor(1));
        break;
    case 2:
        cam_num = 0;
        kits::SmoothCamera(cam);
        break;
    default:
        break;
    }
}

void UIManager::SteeringOptions(int num) {
    // Must be stored before SteerValue runs, since that reads the choice from Prefs and not from
    // the argument.
    Prefs::SetInt("steer", num);
    if (SteerBtn)
        for (int i = 0; i < SteerBtn->ChildCount(); ++i)
            Show(SteerBtn->Child(i)->Child(0), i == num);
    SteerValue();
}

// The second child of CarControls holds the two steering layouts. Choice 0 shows its first child
// and 1 its second; any other value hides both.
void UIManager::SteerValue() {
    int steer = Prefs::GetInt("steer", 0);
    GameObject* group = ChildOf(CarControls, 1);
    Show(ChildOf(group, 0), steer == 0);
    Show(ChildOf(group, 1), steer == 1);
}

CV_REGISTER_CLASS(UIManager) {
    r.Priority(0);
    r.Field("Screens", &UIManager::Screens).Field("CarControls", &UIManager::CarControls);
    r.Field("CharacterControl", &UIManager::CharacterControl)
        .Field("Shootingcontrol", &UIManager::Shootingcontrol);
    r.Field("ui_manager", &UIManager::ui_manager).Field("cam_num", &UIManager::cam_num);
    r.Field("Cash_text", &UIManager::Cash_text).Field("Time_text", &UIManager::Time_text);
    r.Field("Objectivetext", &UIManager::Objectivetext).Field("Obj_text", &UIManager::Obj_text);
    r.Field("Obj_text2", &UIManager::Obj_text2).Field("InstructionText", &UIManager::InstructionText);
    r.Field("SteerBtn", &UIManager::SteerBtn).Field("shift", &UIManager::shift);
    r.Field("HealthBar", &UIManager::HealthBar).Field("S_Control", &UIManager::S_Control);
    r.Field("SoundSlider", &UIManager::SoundSlider).Field("MusicSlider", &UIManager::MusicSlider);
    r.Field("SoundSource", &UIManager::SoundSource).Field("MusicSource", &UIManager::MusicSource);
    r.Field("ControlsShift", &UIManager::ControlsShift).Field("BlastObject", &UIManager::BlastObject);
    r.Field("SteeringBtns", &UIManager::SteeringBtns);
    r.Static("health_01", &UIManager::health_01).Static("health_02", &UIManager::health_02);
    // The health values are static and so outlive any single UIManager; this gives the registry a
    // way to zero them.
    r.ResetStatics([] { UIManager::health_01 = UIManager::health_02 = 0; });
    r.Op("GetCash", &UIManager::GetCash).Op("DeActivateScreen", &UIManager::DeActivateScreen);
    r.Op("ObjectiveDlg", &UIManager::ObjectiveDlg)
        .Op("InstructionObjective", &UIManager::InstructionObjective);
    r.Op("InstructionObjective2", &UIManager::InstructionObjective2).Op("Ok2", &UIManager::Ok2);
    r.Op("CrossBtn", &UIManager::CrossBtn)
        .Op("PauseBtn", &UIManager::PauseBtn)
        .Op("Resume", &UIManager::Resume);
    r.Op("LevelComplete", &UIManager::LevelComplete).Op("LevelFailed", &UIManager::LevelFailed);
    r.Op("AllLevelComplete", &UIManager::AllLevelComplete).Op("RateUsLink", &UIManager::RateUsLink);
    r.Op("Home", &UIManager::Home).Op("Retry", &UIManager::Retry).Op("Next", &UIManager::Next);
    r.Op("RateUsBtn", &UIManager::RateUsBtn).Op("RateUsBtn2", &UIManager::RateUsBtn2);
    r.Op("ActivateCarControls", &UIManager::ActivateCarControls);
    r.Op("ActivateCharacterControls", &UIManager::ActivateCharacterControls);
    r.Op("ActivateShootingControls", &UIManager::ActivateShootingControls);
    r.Op("ControlShiftiing", &UIManager::ControlShiftiing).Op("CameraSetting", &UIManager::CameraSetting);
    r.Op("SteeringOptions", &UIManager::SteeringOptions).Op("SteerValue", &UIManager::SteerValue);
}

} // namespace cv
