// In-level volumes on a small gameplay-like scene: the game manager object carries GamePlay (which picks the
// van from its vehicles when it starts) and Sounds; the van has two children tagged "audio".
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Slider.h"
#include "game/frontend/Sounds.h"
#include "game/mission/GamePlay.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {

// Builds a small scene 3 for each case and checks how stored volumes and slider moves reach the
// audio sources. Saved values go in first, then the scene is built and one frame lets GamePlay
// choose the van and Sounds set its volumes from the stored keys. Tests then read sources, sliders
// and keys, or move a slider, whose bound handler in Sounds changes the sources and stores the
// value. An empty optional here leaves that key unsaved, which is how a first run is set up.
struct SavedVolumes {
    std::optional<int> firstCycle;
    std::optional<float> music, sound;
};

class SoundsScene : public ::testing::Test {
  protected:
    // Can be called repeatedly in one test: emplace destroys the previous engine, so pointers
    // taken from an earlier scene must not be used afterwards. Without van audio, vanSound and
    // earlierVan are not assigned and keep their former values.
    void Build(const SavedVolumes& saved, bool vanHasAudio = true) {
        EngineOptions o;
        o.inMemoryStore = true;
        engine.emplace(o);
        // Written after the engine is created with its in-memory store and before the scene
        // starts, since start-up reads these keys.
        if (saved.firstCycle) Prefs::SetInt("FirstCycle", *saved.firstCycle);
        if (saved.music) Prefs::SetFloat("music", *saved.music);
        if (saved.sound) Prefs::SetFloat("sound", *saved.sound);
        engine->BuildScene(3, [&](Scene& s) {
            GameObject* manager = s.CreateObject("GameManager");
            // Added before GamePlay on purpose: the class order, not the creation order, must let it read the
            // van.
            sounds = manager->AddComponent<Sounds>();
            auto* play = manager->AddComponent<GamePlay>();
            GameObject* vehicles = s.CreateObject("Vehicles");
            GameObject* van = s.CreateObject("Van", vehicles);
            // An untagged child placed first, so the van's sound has to be found by its tag and
            // not by its position in the van.
            s.CreateObject("Body", van);
            if (vanHasAudio) {
                // Creation order matters: Sounds is expected to settle on the tagged child that
                // comes last.
                earlierVan = AudioChild(s, van, "OldAudio");
                vanSound = AudioChild(s, van, "Audio");
            }
            play->Vehicles = vehicles;
            auto source = [&](const char* name) {
                AudioSource* a = uibuild::MakeAudio(s, manager, name, name, false, false, 0.3f);
                return a;
            };
            sounds->MusicSource = source("Music");
            sounds->SoundSource = source("Effects");
            sounds->GunSound = source("Gun");
            sounds->LevelFailedMusic = source("Failed");
            sounds->LevelCompleteMusic = source("Complete");
            sounds->AllLevelCompleteMusic = source("AllComplete");
            GameObject* canvas = uibuild::MakeCanvas(s, "Canvas");
            sounds->MusicSlider =
                uibuild::MakeSlider(s, canvas, "MusicSlider", uibuild::Place::Centre({400, 90}));
            sounds->SoundSlider =
                uibuild::MakeSlider(s, canvas, "SoundSlider", uibuild::Place::Centre({400, 90}, {0, -120}));
            // Handlers are bound by method name. Without these bindings, moving a slider in a test
            // would change no source and store nothing.
            uibuild::BindValueChanged(sounds->MusicSlider, sounds, "SetMusic");
            uibuild::BindValueChanged(sounds->SoundSlider, sounds, "SetSound");
        });
        // Start-up runs in this frame; before it, neither the van nor any volume has been set.
        engine->Frame(1.0 / 60);
    }

    // A child tagged "audio" whose child 1 carries the van's sound, at volume 0.3.
    static AudioSource* AudioChild(Scene& s, GameObject* van, const char* name) {
        GameObject* audio = s.CreateObject(name, van);
        audio->SetTag("audio");
        // Takes up child 0, so that the engine source becomes child 1.
        s.CreateObject("Horn", audio);
        AudioSource* a = s.CreateObject("Engine", audio)->AddComponent<AudioSource>();
        // Differs from the volumes the tests restore, so reading 0.3 after Build means that the
        // source was left alone.
        a->SetVolume(0.3f);
        return a;
    }

    float Music() const { return sounds->MusicSource->Volume(); }
    float Effects() const { return sounds->SoundSource->Volume(); }
    // The three result tracks follow the music volume, not the effects volume.
    void ExpectResultMusics(float v) const {
        EXPECT_FLOAT_EQ(sounds->LevelFailedMusic->Volume(), v);
        EXPECT_FLOAT_EQ(sounds->LevelCompleteMusic->Volume(), v);
        EXPECT_FLOAT_EQ(sounds->AllLevelCompleteMusic->Volume(), v);
    }

    std::optional<Engine> engine;
    Sounds* sounds = nullptr;
    AudioSource* vanSound = nullptr;
    AudioSource* earlierVan = nullptr;
};

TEST_F(SoundsScene, FirstRunPutsEverySourceAtFullVolumeWithoutCountingAsAChange) {
    Build({});
    ASSERT_NE(sounds->mVehicle, nullptr);
    EXPECT_EQ(sounds->mVehicle->Name(), "Van");
    // The later of the two audio children wins.
    ASSERT_NE(sounds->VehicleSound, nullptr);
    EXPECT_EQ(sounds->VehicleSound->Name(), "Audio");
    EXPECT_FLOAT_EQ(Music(), 1);
    ExpectResultMusics(1);
    EXPECT_FLOAT_EQ(Effects(), 1);
    EXPECT_FLOAT_EQ(sounds->GunSound->Volume(), 1);
    EXPECT_FLOAT_EQ(vanSound->Volume(), 1);
    // Still at its built volume, so just one of the tagged children is driven.
    EXPECT_FLOAT_EQ(earlierVan->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(sounds->MusicSlider->GetValue(), 1);
    EXPECT_FLOAT_EQ(sounds->SoundSlider->GetValue(), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("music", -1), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("sound", -1), 1);
    // The flag is written when a slider is moved; start-up stores the default volumes but must
    // leave it unset.
    EXPECT_EQ(Prefs::GetInt("FirstCycle", -1), -1);
}

TEST_F(SoundsScene, SavedVolumesSilenceMusicAndSetEffectsWhileTheVanPlays) {
    // In field order: the flag is set, music is 0 and sound is 0.7.
    Build({1, 0.0f, 0.7f});
    EXPECT_FLOAT_EQ(Music(), 0);
    ExpectResultMusics(0);
    EXPECT_FLOAT_EQ(sounds->MusicSlider->GetValue(), 0);
    EXPECT_FLOAT_EQ(Effects(), 0.7f);
    EXPECT_FLOAT_EQ(sounds->GunSound->Volume(), 0.7f);
    EXPECT_FLOAT_EQ(sounds->SoundSlider->GetValue(), 0.7f);
    EXPECT_FALSE(vanSound->mute);
    // The sound volume only mutes the van; it never scales it.
    EXPECT_FLOAT_EQ(vanSound->Volume(), 0.3f);
}

TEST_F(SoundsScene, VanSoundIsMutedBelowHalfVolume) {
    struct Case {
        float sound;
        bool muted;
    };
    // The limit itself counts as audible: 0.49 mutes and 0.5 does not.
    for (Case c : {Case{0.49f, true}, Case{0.5f, false}, Case{0.0f, true}, Case{1.0f, false}}) {
        Build({1, 1.0f, c.sound});
        EXPECT_EQ(vanSound->mute, c.muted) << "restored " << c.sound;
    }
    // Starts unmuted at full volume, and each slider step then flips the mute state, so a handler
    // that left it alone would be caught at every step.
    Build({1, 1.0f, 1.0f});
    for (Case c : {Case{0.49f, true}, Case{0.5f, false}, Case{0.2f, true}, Case{0.9f, false}}) {
        sounds->SoundSlider->SetValue(c.sound);
        EXPECT_EQ(vanSound->mute, c.muted) << "slider " << c.sound;
    }
}

TEST_F(SoundsScene, SlidersSetTheirSourcesAndStoreOnlyTheirOwnKey) {
    Build({});
    sounds->MusicSlider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Music(), 0.4f);
    ExpectResultMusics(0.4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("music", -1), 0.4f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("sound", -1), 1);
    // Nothing was saved before this test, so the flag comes from the slider move. From then on the
    // stored volumes count as the player's own.
    EXPECT_EQ(Prefs::GetInt("FirstCycle", 0), 1);
    EXPECT_FLOAT_EQ(Effects(), 1);

    sounds->SoundSlider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(Effects(), 0.3f);
    EXPECT_FLOAT_EQ(sounds->GunSound->Volume(), 0.3f);
    EXPECT_TRUE(vanSound->mute);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("sound", -1), 0.3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("music", -1), 0.4f);
    ExpectResultMusics(0.4f);
}

TEST_F(SoundsScene, VanWithoutAnAudioObjectStillGetsTheOtherVolumes) {
    Build({1, 0.6f, 0.2f}, false);
    EXPECT_EQ(sounds->VehicleSound, nullptr);
    EXPECT_FLOAT_EQ(Music(), 0.6f);
    EXPECT_FLOAT_EQ(sounds->GunSound->Volume(), 0.2f);
    // The slider path also has to cope with a null VehicleSound: it skips the mute and still sets
    // the other sources.
    sounds->SoundSlider->SetValue(0.9f);
    EXPECT_FLOAT_EQ(Effects(), 0.9f);
}

} // namespace
} // namespace cv
