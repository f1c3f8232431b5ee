/*
 * Turns the state of the scenes' audio sources into sound across two threads. On the main thread,
 * Update builds a fresh list of voices and swaps it in under the mutex; on the audio thread, SDL's
 * callback has Mix copy that list and add the voices up. A start number in each voice tells Mix
 * when to go back to the top of a clip. Mix uses source pointers only as map keys and does not
 * read through them, since the objects belong to the main thread.
 */
#include "render/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kits/vehicle/VehicleController.h"

namespace cv::render {
namespace {
constexpr const char* kEngineClip = "van_engine";

// Searches from the object itself up to the root, so the nearest vehicle wins.
const VehicleController* VehicleAbove(const GameObject* go) {
    for (; go; go = go->Parent())
        if (auto* v = go->GetComponent<VehicleController>()) return v;
    return nullptr;
}
} // namespace

AudioOutput::AudioOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No audio: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = SynthClips::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    // No format changes are allowed, so SDL converts if needed and Mix can rely on stereo floats.
    // The device opens paused, and the callback first runs after the unpause at the end.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Info(std::string("No audio device: ") + SDL_GetError());
        return;
    }
    rate_ = have.freq;
#ifdef __EMSCRIPTEN__
    // A page has no threads: the songs are made before the first frame.
    clips_ = SynthClips::MakeAll();
    ready_ = true;
#else
    // The songs take a moment to make; the game starts meanwhile and the sounds join when ready.
    builder_ = std::thread([this] {
        clips_ = SynthClips::MakeAll();
        // Set only after the map is complete. Mix reads clips_ only once it sees this flag, which
        // is why the map needs no lock.
        ready_ = true;
    });
#endif
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
    // The builder writes to members, so it must finish before they are destroyed. Closing the
    // device then ends the callbacks that use them.
    if (builder_.joinable()) builder_.join();
    if (device_) SDL_CloseAudioDevice(device_);
}

void AudioOutput::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioOutput::Update(Engine& engine) {
    if (!device_) return;
    std::vector<VoiceState> voices;
    ++frame_;
    // Entries not marked again below are erased after the scan. A source whose object was inactive
    // therefore counts as newly started when it returns playing.
    for (auto& [src, s] : seen_)
        s.alive = false;
    for (Scene* scene : engine.LoadedScenes())
        for (const auto& obj : scene->Objects()) {
            if (!obj->ActiveInHierarchy()) continue;
            for (AudioSource* a : obj->GetComponents<AudioSource>()) {
                Seen& s = seen_[a];
                s.alive = true;
                bool playing = a->IsPlaying();
                double t = a->PlaybackTime();
                // A start is either silence turning into playing or the time jumping back, as from
                // 3.2 to 0.01. The small tolerance ignores rounding.
                if (playing && (!s.wasPlaying || t + 1e-4 < s.lastTime)) {
                    s.start = ++starts_;
                    s.startFrame = frame_;
                }
                s.wasPlaying = playing;
                s.lastTime = t;
                // A sound is heard from the frame after it starts: a scene's scripts set their volumes in
                // their first frame (a stored volume of 0 must not let a blip of full volume through).
                if (!playing || s.startFrame == frame_) continue;
                VoiceState v;
                v.source = a;
                v.clip = a->clip;
                // A muted source stays a voice at volume 0, so its clip keeps advancing and is in
                // the right place when unmuted.
                v.volume = a->mute ? 0.0f : a->Volume();
                v.loop = a->loop;
                v.start = s.start;
                if (a->clip == kEngineClip) {
                    v.engine = true;
                    float speed = 0, throttle = 0;
                    if (const VehicleController* vc = VehicleAbove(obj.get())) {
                        speed = std::fabs(vc->Speed());
                        throttle = std::fabs(vc->Throttle());
                    }
                    // Speed 10 and throttle 0.5 give 28 + 34 + 3 = 65 and a load of 0.25 + 0.25 +
                    // 0.33 = 0.83. Without a vehicle the values stay at 28 and 0.25.
                    v.rpmHz = 28.0f + speed * 3.4f + throttle * 6.0f;
                    v.load = Clamp01(0.25f + throttle * 0.5f + speed / 30.0f);
                }
                voices.push_back(std::move(v));
            }
        }
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second.alive ? std::next(it) : seen_.erase(it);
    // Held only for the swap: the lock is released before the old list is freed, so the audio
    // thread waits as little as possible.
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.swap(voices);
}

void AudioOutput::Callback(void* self, Uint8* stream, int len) {
    // The length is in bytes and a stereo frame takes 8, so 8192 bytes are 1024 frames.
    static_cast<AudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void AudioOutput::Mix(float* out, int frames) {
    // SDL expects the whole buffer to be written, so clearing it first gives silence until the
    // clips are ready.
    std::fill(out, out + frames * 2, 0.0f);
    if (!ready_) return;
    std::vector<VoiceState> voices;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        voices = voices_;
    }
    for (auto& [src, p] : playing_)
        p.done = true;
    // Clip samples to advance per output frame: 1 at equal rates, 2 if the device ran at half the
    // clip rate.
    double step = double(SynthClips::kRate) / double(rate_);
    for (const VoiceState& v : voices) {
        Playing& p = playing_[v.source];
        // Only the position is reset; the gain carries on from its current value, or from 0 for a
        // new entry, which fades in.
        bool restarted = p.start != v.start;
        if (restarted) {
            p.start = v.start;
            p.pos = 0;
        }
        p.done = false;
        float target = v.volume;
        float gain = p.gain;
        float ramp = 1.0f / 512.0f; // about 10 ms, so volume changes never click
        if (v.engine) {
            for (int i = 0; i < frames; ++i) {
                gain += std::clamp(target - gain, -ramp, ramp);
                // Closes 0.05 % of the gap per frame, about 63 % after 2000 frames, so the pitch
                // glides between updates.
                p.rpm += (v.rpmHz - p.rpm) * 0.0005f;
                p.load += (v.load - p.load) * 0.0005f;
                float s = SynthClips::EngineSample(p.phase, p.rpm, p.load, p.noise) * 0.22f * gain;
                out[2 * i] += s;
                out[2 * i + 1] += s;
            }
            p.gain = gain;
            continue;
        }
        auto it = clips_.find(v.clip);
        // An empty buffer must be skipped, since a looping voice would read past its end.
        if (it == clips_.end() || it->second.samples.empty()) continue;
        const std::vector<float>& buf = it->second.samples;
        double n = double(buf.size());
        for (int i = 0; i < frames; ++i) {
            if (p.pos >= n) {
                if (!v.loop) break;
                // Subtracting the length keeps the fraction: at 100.5 in a 100-sample clip,
                // playback goes on from 0.5.
                p.pos -= n;
            }
            gain += std::clamp(target - gain, -ramp, ramp);
            size_t k = size_t(p.pos);
            float s = buf[k] * gain * 0.5f;
            out[2 * i] += s;
            out[2 * i + 1] += s;
            p.pos += step;
        }
        p.gain = gain;
    }
    for (auto it = playing_.begin(); it != playing_.end();)
        it = it->second.done ? playing_.erase(it) : std::next(it);
    // Bends loud sums smoothly into the range -1 to 1: 2.0 becomes about 0.96, while 0.1 hardly
    // changes.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::tanh(out[i]);
}

} // namespace cv::render
