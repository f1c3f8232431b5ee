/*
 * Shows which levels are open, from the saved "level<n>" entries, and carries the player from a
 * pick to the next scene. LevelSelected puts the number in the static Level_Index, which outlives
 * this object, and raises flag; from then on Update fills the bar frame by frame and calls
 * NextScene once it is full.
 */
#include "game/frontend/LevelSelection.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/frontend/Volumes.h"
#include "game/mission/ObjectLinks.h"

namespace cv {

int LevelSelection::Level_Index = 0;

void LevelSelection::Start() {
    // The bar fills by game time, so a time scale left at 0 by a paused level would stop it.
    Time::SetTimeScale(1);
    // Must come before LevelActivate, which reads this entry: it keeps the first level open even
    // with an empty store.
    Prefs::SetInt("level0", 1);
    flag = false;
    LevelActivate();
    GetSounds();
}

void LevelSelection::Update() {
    if (!flag) return;
    Image* bar = Loadingbar ? Loadingbar->GetComponent<Image>() : nullptr;
    // A frame of 0.1 seconds adds 0.02. Without a bar or its Image there is nothing to wait for,
    // and the scene loads at once.
    if (bar && bar->FillAmount() < 1)
        bar->SetFillAmount(bar->FillAmount() + Time::DeltaTime() * kFillPerSecond);
    else
        NextScene();
}

void LevelSelection::LevelActivate() {
    for (int i = 0; i < int(Levels.size()); ++i) {
        GameObject* entry = Levels[size_t(i)];
        if (Prefs::GetInt("level" + std::to_string(i), 0) == 1) {
            // Holds the latest unlocked entry met so far. With level0 and level1 set to 1 it ends
            // at 1, so entry 2 gets the video offer and entries from 3 on show as locked.
            n_num = i;
            ShowChild(entry, 1, false);
            ShowChild(entry, 2, false);
        } else if (i == n_num + 1) {
            // The level right after the last unlocked one keeps its video offer as the scene shows it.
            ShowChild(entry, 2, false);
        } else {
            ShowChild(entry, 1, false);
            ShowChild(entry, 2, true);
        }
    }
}

void LevelSelection::LevelSelected(int num) {
    Level_Index = num;
    ShowChild(Panel, 0, false);
    ShowChild(Panel, 1, true);
    flag = true;
}

void LevelSelection::NextScene() {
    Log::Info("Level Slection in selection " + Str(Level_Index));
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex() + 1);
}

void LevelSelection::BackBtn() {
    SceneManager::LoadScene(kStartupScene);
}

void LevelSelection::GetSounds() {
    if (volumes::ChosenByPlayer()) {
        SetVolume(MusicSource, volumes::Saved(volumes::kMusic));
        SetVolume(SoundSource, volumes::Saved(volumes::kSound));
    } else {
        SetVolume(MusicSource, 1);
        SetVolume(SoundSource, 1);
        // Save does not count as a choice by the player, so this branch runs again until a slider
        // is moved.
        volumes::Save(volumes::kMusic, 1);
        volumes::Save(volumes::kSound, 1);
    }
}

CV_REGISTER_CLASS(LevelSelection) {
    r.Field("Levels", &LevelSelection::Levels);
    r.Getter("n_num", [](LevelSelection& l) { return l.NNum(); });
    r.Static("Level_Index", &LevelSelection::Level_Index);
    r.Field("Panel", &LevelSelection::Panel);
    r.Field("Loadingbar", &LevelSelection::Loadingbar);
    r.Getter("flag", [](LevelSelection& l) { return l.Flag(); });
    r.Field("SoundSource", &LevelSelection::SoundSource);
    r.Field("MusicSource", &LevelSelection::MusicSource);
    r.Op("LevelActivate", &LevelSelection::LevelActivate);
    r.Op("LevelSelected", &LevelSelection::LevelSelected);
    r.Op("NextScene", &LevelSelection::NextScene);
    r.Op("BackBtn", &LevelSelection::BackBtn);
    r.Op("GetSounds", &LevelSelection::GetSounds);
    // A static member is not renewed with a new instance, so it needs its own reset.
    r.ResetStatics([] { LevelSelection::Level_Index = 0; });
}

} // namespace cv
