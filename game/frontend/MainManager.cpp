#include "game/frontend/MainManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "game/frontend/AdsBridge.h"
#include "game/scenes/GameContent.h"

namespace cv {
namespace {
void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void SetVolume(AudioSource* a, float v) {
    if (a) a->SetVolume(v);
}
void SetSlider(Slider* s, float v) {
    if (s) s->SetValue(v);
}
float SliderValue(const Slider* s) {
    return s ? s->GetValue() : 0.0f;
}
} // namespace

void MainManager::Start() {
    // A level may have left the game paused.
    Time::SetTimeScale(1);
    GetSounds();
    frontend::ShowTopBanner();
    SteeringOptions(Prefs::GetInt("steer", 0));
}

void MainManager::Update() {
    if (PlayBtn)
        PlayBtn->transform().Rotate(Vec3{0, 0, -kPlaySpinDegreesPerSecond * Time::DeltaTime()}, Space::Self);
}

void MainManager::PlayGame() {
    SceneManager::LoadScene(kLevelSelectionScene);
}

void MainManager::BtnEvent(int num) {
    SetActive(Screens, true);
    if (num != 0 && num != 1) return;
    SetActive(MainPanel, false);
    if (Screens && num < Screens->ChildCount()) Screens->Child(num)->SetActive(true);
    if (num == 1) frontend::ShowInterstitial();
}

void MainManager::CrossBtn(GameObject* obj) {
    SetActive(Screens, false);
    SetActive(MainPanel, true);
    SetActive(obj, false);
}

void MainManager::ExitGame() {
    if (Application* app = Application::Current()) app->Quit();
}

void MainManager::SteeringOptions(int num) {
    Prefs::SetInt("steer", num);
    if (!SteerBtn) return;
    for (int i = 0; i < SteerBtn->ChildCount(); ++i)
        if (GameObject* mark = SteerBtn->Child(i)->Child(0)) mark->SetActive(i == num);
}

void MainManager::RateUs() {
    if (!frontend::PluginsInitialized()) return;
    if (Application* app = Application::Current()) app->OpenURL(GameContent::Get().settings.links.storePage);
}

void MainManager::MoreAppslink() {
    if (!frontend::PluginsInitialized()) return;
    if (Application* app = Application::Current())
        app->OpenURL(GameContent::Get().settings.links.developerPage);
}

void MainManager::GetSounds() {
    if (Prefs::GetInt("FirstCycle", 0) != 0) {
        float music = Prefs::GetFloat("music", 0.0f);
        SetSlider(MusicSlider, music);
        SetVolume(MusicSource, music);
        float sound = Prefs::GetFloat("sound", 0.0f);
        SetVolume(SoundSource, sound);
        SetSlider(SoundSlider, sound);
    } else {
        SetSlider(MusicSlider, 1);
        SetVolume(MusicSource, 1);
        Prefs::SetFloat("music", 1.0f);
        SetSlider(SoundSlider, 1);
        SetVolume(SoundSource, 1);
        Prefs::SetFloat("sound", 1.0f);
    }
}

void MainManager::SetMusic() {
    float v = SliderValue(MusicSlider);
    Log::Info("Value " + Str(v));
    Prefs::SetInt("FirstCycle", 1);
    SetVolume(MusicSource, v);
    Prefs::SetFloat("music", v);
}

void MainManager::SetSound() {
    float v = SliderValue(SoundSlider);
    Log::Info("Value " + Str(v));
    Prefs::SetInt("FirstCycle", 1);
    SetVolume(SoundSource, v);
    Prefs::SetFloat("sound", v);
}

CV_REGISTER_CLASS(MainManager) {
    r.Field("Screens", &MainManager::Screens);
    r.Field("MainPanel", &MainManager::MainPanel);
    r.Field("PlayBtn", &MainManager::PlayBtn);
    r.Field("SteerBtn", &MainManager::SteerBtn);
    r.Field("SoundSlider", &MainManager::SoundSlider);
    r.Field("SoundSource", &MainManager::SoundSource);
    r.Field("MusicSlider", &MainManager::MusicSlider);
    r.Field("MusicSource", &MainManager::MusicSource);
    r.Op("PlayGame", &MainManager::PlayGame);
    r.Op("BtnEvent", &MainManager::BtnEvent);
    r.Op("CrossBtn", &MainManager::CrossBtn);
    r.Op("ExitGame", &MainManager::ExitGame);
    r.Op("SteeringOptions", &MainManager::SteeringOptions);
    r.Op("RateUs", &MainManager::RateUs);
    r.Op("MoreAppslink", &MainManager::MoreAppslink);
    r.Op("GetSounds", &MainManager::GetSounds);
    r.Op("SetMusic", &MainManager::SetMusic);
    r.Op("SetSound", &MainManager::SetSound);
}

} // namespace cv
