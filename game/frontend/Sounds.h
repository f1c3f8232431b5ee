#pragma once
// In-level volumes: restores the saved music and sound volumes when the level starts and saves them from the
// two in-level sliders. Music also drives the three result-screen musics; sound drives the effects and the
// gun, and mutes the van's own sound below half volume.
#include "engine/core/Component.h"

namespace cv {

class AudioSource;
class GameObject;
class Slider;

class Sounds : public Behaviour {
  public:
    Slider* SoundSlider = nullptr;
    AudioSource* SoundSource = nullptr;
    Slider* MusicSlider = nullptr;
    AudioSource* MusicSource = nullptr;
    GameObject* mVehicle = nullptr;
    GameObject* VehicleSound = nullptr;
    AudioSource* GunSound = nullptr;
    AudioSource* LevelFailedMusic = nullptr;
    AudioSource* LevelCompleteMusic = nullptr;
    AudioSource* AllLevelCompleteMusic = nullptr;

    // The van's sound is muted below this sound volume; the volume itself never scales it.
    static constexpr float kVanSoundThreshold = 0.5f;

    void Start() override;

    void GetSounds();
    void SetMusic();
    void SetSound();
    void MusicLevelCompleteFailed(float val);

  private:
    AudioSource* VanSound() const;
};

} // namespace cv
