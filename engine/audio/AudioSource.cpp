/*
 * Keeps playback as timestamps on the unscaled clock instead of counting frames. Starting stores
 * the time, pausing stores when the clip froze, and the position and the end of the clip are
 * worked out from those on request. Enabling and disabling go through the same start and stop
 * calls.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace cv {

void AudioSource::SetVolume(float v) {
    volume_ = std::isnan(v) ? 0.0f : Clamp01(v);
}

void AudioSource::Play() {
    playing_ = true;
    paused_ = false;
    startedAt_ = Time::UnscaledTimeSinceStart();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    // A second Pause must not move pausedAt_, or resuming would leave part of the pause in the
    // playback time.
    if (!playing_ || paused_) return;
    paused_ = true;
    pausedAt_ = Time::UnscaledTimeSinceStart();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Started at 10, paused at 12, resumed at 15: the start becomes 13, so the position is still
    // 2.
    startedAt_ += Time::UnscaledTimeSinceStart() - pausedAt_;
}

double AudioSource::PlaybackTime() const {
    if (!playing_) return 0;
    double now = paused_ ? pausedAt_ : Time::UnscaledTimeSinceStart();
    double t = now - startedAt_;
    if (loop && clipLength > 0) t = std::fmod(t, double(clipLength));
    return t;
}

bool AudioSource::IsPlaying() const {
    if (!playing_ || paused_) return false;
    if (loop || clipLength <= 0) return true;
    // Only this comparison notices the end; playing_ stays set until Stop.
    return Time::UnscaledTimeSinceStart() - startedAt_ < clipLength;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

CV_REGISTER_CLASS(AudioSource) {
    r.Property<float>(
        "volume", [](AudioSource& a) { return a.Volume(); }, [](AudioSource& a, float v) { a.SetVolume(v); });
    r.Field("mute", &AudioSource::mute);
    r.Field("clip", &AudioSource::clip);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Getter("isPlaying", [](AudioSource& a) { return a.IsPlaying(); });
    r.Op("Play", &AudioSource::Play);
    r.Op("Stop", &AudioSource::Stop);
}

} // namespace cv
