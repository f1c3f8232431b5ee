/*
 * Applies the saved music and sound volumes to the sources of a level and stores what its two
 * sliders ask for. Start first finds the van through the GamePlay component on the same object,
 * then its tagged sound holder, and only then calls GetSounds, which needs both. Both sliders
 * follow one path: read the value, apply it to the sources it governs, save it. The van is the
 * exception, as the slider switches its mute flag instead of its volume.
 */
#include "game/frontend/Sounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Slider.h"
#include "game/frontend/Volumes.h"
#include "game/mission/GamePlay.h"

namespace cv {

void Sounds::Start() {
    GamePlay* play = gameObject()->GetComponent<GamePlay>();
    // Replaces whatever the field held with the van GamePlay picked, or with null when there is no
    // GamePlay on this object.
    mVehicle = play ? play->Van : nullptr;
    // If several children carry the tag the last one wins; if none does, VehicleSound keeps the
    // value it had.
    if (mVehicle)
        for (int i = 0; i < mVehicle->ChildCount(); ++i)
            if (GameObject* c = mVehicle->Child(i); c->CompareTag("audio")) VehicleSound = c;
    GetSounds();
}

// A van without its audio object simply has no sound to govern.
AudioSource* Sounds::VanSound() const {
    // The tagged object is only a holder: the source sits on its child 1.
    GameObject* holder = VehicleSound ? VehicleSound->Child(1) : nullptr;
    return holder ? holder->GetComponent<AudioSource>() : nullptr;
}

void Sounds::GetSounds() {
    if (volumes::ChosenByPlayer()) {
        float music = volumes::Saved(volumes::kMusic);
        SetSlider(MusicSlider, music);
        SetVolume(MusicSource, music);
        MusicLevelCompleteFailed(music);
        float sound = volumes::Saved(volumes::kSound);
        SetVolume(GunSound, sound);
        // The limit itself still plays: 0.49 mutes the van, 0.5 does not.
        if (AudioSource* van = VanSound()) van->mute = sound < kVanSoundThreshold;
        SetVolume(SoundSource, sound);
        SetSlider(SoundSlider, sound);
    } else {
        SetSlider(MusicSlider, 1);
        SetVolume(MusicSource, 1);
        // Stored so that the other volume is not read as 0 once the player moves just one slider.
        volumes::Save(volumes::kMusic, 1);
        MusicLevelCompleteFailed(1);
        SetVolume(GunSound, 1);
        SetSlider(SoundSlider, 1);
        SetVolume(SoundSource, 1);
        // Sets the van's volume to full and leaves its mute flag alone.
        SetVolume(VanSound(), 1);
        volumes::Save(volumes::kSound, 1);
    }
}

void Sounds::SetMusic() {
    const float v = volumes::FromMovedSlider(MusicSlider);
    SetVolume(MusicSource, v);
    MusicLevelCompleteFailed(v);
    volumes::Save(volumes::kMusic, v);
}

void Sounds::SetSound() {
    const float v = volumes::FromMovedSlider(SoundSlider);
    SetVolume(SoundSource, v);
    if (AudioSource* van = VanSound()) van->mute = v < kVanSoundThreshold;
    SetVolume(GunSound, v);
    volumes::Save(volumes::kSound, v);
}

// The result musics get their volume in advance, so each one is at the player's level whenever it
// starts.
void Sounds::MusicLevelCompleteFailed(float val) {
    SetVolume(LevelFailedMusic, val);
    SetVolume(LevelCompleteMusic, val);
    SetVolume(AllLevelCompleteMusic, val);
}

CV_REGISTER_CLASS(Sounds) {
    // After GamePlay (-100), which chooses the level's van when it starts.
    r.Priority(-50);
    r.Field("SoundSlider", &Sounds::SoundSlider);
    r.Field("SoundSource", &Sounds::SoundSource);
    r.Field("MusicSlider", &Sounds::MusicSlider);
    r.Field("MusicSource", &Sounds::MusicSource);
    r.Field("mVehicle", &Sounds::mVehicle);
    r.Field("VehicleSound", &Sounds::VehicleSound);
    r.Field("GunSound", &Sounds::GunSound);
    r.Field("LevelFailedMusic", &Sounds::LevelFailedMusic);
    r.Field("LevelCompleteMusic", &Sounds::LevelCompleteMusic);
    r.Field("AllLevelCompleteMusic", &Sounds::AllLevelCompleteMusic);
    r.Op("GetSounds", &Sounds::GetSounds);
    r.Op("SetMusic", &Sounds::SetMusic);
    r.Op("SetSound", &Sounds::SetSound);
    r.Op("MusicLevelCompleteFailed", &Sounds::MusicLevelCompleteFailed);
}

} // namespace cv
