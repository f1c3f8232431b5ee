/*
 * Runs the main menu: Start brings back the saved volumes and steering choice, and the registered
 * operations answer the buttons and sliders. What the player sets goes straight to Prefs, the
 * volumes by way of the volumes functions, so it can be read back at the next start. Sub-screens
 * are children of Screens; BtnEvent swaps the main panel for one of them and CrossBtn swaps back.
 */
#include "game/frontend/MainManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "game/frontend/AdsBridge.h"
#include "game/frontend/Volumes.h"
#include "game/mission/ObjectLinks.h"
#include "game/scenes/GameContent.h"

namespace cv {

void MainManager::Start() {
    // A level may have left the game paused.
    Time::SetTimeScale(1);
    GetSounds();
    frontend::ShowTopBanner();
    // Sending the stored choice (0 when none is saved) through the button's own operation draws
    // the marks; it also writes the same number back.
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
    Show(Screens, true);
    // Numbers other than 0 and 1 only show the container; the main panel stays as it was.
    if (num != 0 && num != 1) return;
    Show(MainPanel, false);
    if (Screens && num < Screens->ChildCount()) Screens->Child(num)->SetActive(true);
    if (num == 1) frontend::ShowInterstitial();
}

void MainManager::CrossBtn(GameObject* obj) {
    Show(Screens, false);
    Show(MainPanel, true);
    // The sub-screen is hidden as well as its container; left active, it would show again beside
    // the next one opened.
    Show(obj, false);
}

void MainManager::ExitGame() {
    if (Application* app = Application::Current()) app->Quit();
}

void MainManager::SteeringOptions(int num) {
    // Stored before the row is checked, so the choice is kept even when there are no marks to
    // draw.
    Prefs::SetInt("steer", num);
    if (!SteerBtn) return;
    for (int i = 0; i < SteerBtn->ChildCount(); ++i)
        if (GameObject* mark = SteerBtn->Child(i)->Child(0)) mark->SetActive(i == num);
}

void MainManager::RateUs() {
    // Store pages open only after the plugins are initialized; until then the button does nothing.
    if (!frontend::PluginsInitialized()) return;
    if (Application* app = Application::Current()) app->OpenURL(GameContent::Get().settings.links.storePage);
}

void MainManager::MoreAppslink() {
    if (!frontend::PluginsInitialized()) return;
    if (Application* app = Application::Current())
        app->OpenURL(GameContent::Get().settings.links.developerPage);
}

void MainManager::GetSounds() {
    if (volumes::ChosenByPlayer()) {
        float music = volumes::Saved(volumes::kMusic);
        SetSlider(MusicSlider, music);
        SetVolume(MusicSource, music);
        float sound = volumes::Saved(volumes::kSound);
        SetVolume(SoundSource, sound);
        SetSlider(SoundSlider, sound);
    } else {
        SetSlider(MusicSlider, 1);
        SetVolume(MusicSource, 1);
        // The stored 1 matters later: moving either slider makes both volumes count as chosen, and
        // a volume never saved would then be read as 0. A player who only touches the sound slider
        // keeps full music because of this line.
        volumes::Save(volumes::kMusic, 1);
        SetSlider(SoundSlider, 1);
        SetVolume(SoundSource, 1);
        volumes::Save(volumes::kSound, 1);
    }
}

void MainManager::SetMusic() {
    // Reading the slider also records that the player has chosen, so the next GetSounds takes the
    // saved values.
    const float v = volumes::FromMovedSlider(MusicSlider);
    SetVolume(MusicSource, v);
    volumes::Save(volumes::kMusic, v);
}

void MainManager::SetSound() {
    const float v = volumes::FromMovedSlider(SoundSlider);
    SetVolume(SoundSource, v);
    volumes::Save(volumes::kSound, v);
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
