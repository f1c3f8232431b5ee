#pragma once
// Plays what the scenes' AudioSources say through SDL's audio device: each playing source is a voice with its
// clip, loop flag, volume and mute as the player hears them; a source that starts again starts its clip from
// the top. The van's engine ("van_engine") is synthesised live, its pitch and loudness following the speed of
// the vehicle it sits on. Without an audio device everything stays silent and nothing fails.
#include <SDL.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "render/SynthClips.h"

namespace cv {
class Engine;
class AudioSource;
} // namespace cv

namespace cv::render {

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool Available() const { return device_ != 0; }
    // Reads every AudioSource of the loaded scenes (main thread, after each frame).
    void Update(Engine& engine);
    // Silences the device while the application is paused.
    void SetPaused(bool paused);

  private:
    struct VoiceState {
        const AudioSource* source = nullptr;
        std::string clip;
        float volume = 0;
        bool loop = false;
        unsigned start = 0; // bumped each time the source starts again
        bool engine = false;
        float rpmHz = 0, load = 0;
    };
    struct Playing {
        const Clip* clip = nullptr;
        double pos = 0;
        unsigned start = 0;
        float gain = 0;
        bool done = false;
        double phase = 0;
        unsigned noise = 1;
        float rpm = 30, load = 0;
    };
    static void Callback(void* self, Uint8* stream, int len);
    void Mix(float* out, int frames);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = SynthClips::kRate;
    std::thread builder_;
    std::atomic<bool> ready_{false};
    std::map<std::string, Clip> clips_;

    std::mutex mutex_;
    std::vector<VoiceState> voices_;                          // shared with the audio thread under mutex_
    std::unordered_map<const AudioSource*, Playing> playing_; // audio thread only

    struct Seen {
        double lastTime = 0;
        bool wasPlaying = false;
        unsigned start = 0;
        uint64_t startFrame = 0;
        bool alive = false;
    };
    std::unordered_map<const AudioSource*, Seen> seen_; // main thread only
    unsigned starts_ = 0;
    uint64_t frame_ = 0;
};

} // namespace cv::render
