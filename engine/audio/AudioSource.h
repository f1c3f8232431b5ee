#pragma once
// An audio source's state: the clip (by name, from content), volume, mute, looping and whether it plays.
// Only the state lives here; the window's audio output plays what it finds (headless runs stay silent).
// A source with playOnAwake starts each time it becomes active and enabled, and stops when it stops being so.
// Without a known clip length a clip that does not loop plays until stopped.
#include <string>

#include "engine/core/Component.h"

namespace cv {

class AudioSource : public Component {
  public:
    std::string clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    float clipLength = 0; // seconds, when content knows it; 0 = unknown

    float Volume() const { return volume_; }
    // Clamped to 0..1 (a non-number reads as 0).
    void SetVolume(float v);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Playing, not paused, and (unless looping or of unknown length) not past the clip's end in real time.
    bool IsPlaying() const;
    // Real seconds since the clip started, pauses excluded.
    double PlaybackTime() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    float volume_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0; // real time the clip (re)started, shifted by pauses
    double pausedAt_ = 0;
};

} // namespace cv
