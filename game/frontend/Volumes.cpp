/*
 * Keeps the volumes and the "FirstCycle" marker in Prefs; only FromMovedSlider sets the marker, so
 * saving a volume does not count as a choice.
 */
#include "game/frontend/Volumes.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace cv::volumes {

bool ChosenByPlayer() {
    return Prefs::GetInt("FirstCycle", 0) != 0;
}

float Saved(const char* key) {
    // A volume never saved reads as 0, which is silence.
    return Prefs::GetFloat(key, 0.0f);
}

float FromMovedSlider(const Slider* slider) {
    const float v = slider ? slider->GetValue() : 0.0f;
    Log::Info("Value " + Str(v));
    Prefs::SetInt("FirstCycle", 1);
    return v;
}

void Save(const char* key, float v) {
    Prefs::SetFloat(key, v);
}

} // namespace cv::volumes
