#pragma once
// The two volumes the player sets, music and sound, as the menu, the level list and the level read and save
// them. Until the player first moves a volume slider ("FirstCycle" still 0) the saved values are not used
// and both volumes are full.
#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"

namespace cv {

inline void SetVolume(AudioSource* a, float v) {
    if (a) a->SetVolume(v);
}

inline void SetSlider(Slider* s, float v) {
    if (s) s->SetValue(v);
}

namespace volumes {

inline constexpr const char* kMusic = "music";
inline constexpr const char* kSound = "sound";

// True once the player has moved a volume slider.
bool ChosenByPlayer();
// The saved volume under `key` (kMusic or kSound).
float Saved(const char* key);
// What a moved slider asks for (0 without a slider); logged, and from now on the player's own choice.
float FromMovedSlider(const Slider* slider);
void Save(const char* key, float v);

} // namespace volumes
} // namespace cv
