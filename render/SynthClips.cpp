/*
 * Builds sound clips as float samples from sines, saws, triangles and noise. Note, Kick and Noise
 * add into a Track's fixed-size buffer, so layers sum freely and may pass full scale; each builder
 * therefore calls Normalise last and then moves the buffer into a Clip. MakeAll runs the builders
 * with fixed notes and seeds, so its result does not vary from call to call. EngineSample stands
 * apart: it yields one sample at a time, and its state lives in the caller's phase and noise
 * variables.
 */
#include "render/SynthClips.h"

#include <algorithm>
#include <cmath>

namespace cv::render {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr int kRate = SynthClips::kRate;

// Equal temperament: note 69 is 440 Hz and twelve steps double the pitch, so note 57 gives 440 *
// 2^-1 = 220 Hz.
float Midi(int note) {
    return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f);
}

// A linear congruential generator that relies on unsigned wrap-around. Next takes bits 8 to 23 of
// the state and maps them to -1 up to just under 1.
struct Rng {
    unsigned s = 22222;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float((s >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }
};

// A buffer notes are mixed into; with `wrap`, what runs past the end comes back at the start.
struct Track {
    std::vector<float> buf;
    bool wrap;
    Track(float seconds, bool loops) : buf(size_t(seconds * kRate), 0.0f), wrap(loops) {}
    void Add(long i, float v) {
        long n = long(buf.size());
        // The remainder of a negative index is negative in C++, hence the second step: with n =
        // 100, i = -3 gives -3, then 97. The buffer must not be empty here, since n is the
        // divisor.
        if (wrap) i = ((i % n) + n) % n;
        // Without wrap, samples outside the buffer are dropped, so a note may run past the end
        // without harm.
        if (i >= 0 && i < n) buf[size_t(i)] += v;
    }
    long At(float seconds) const { return long(seconds * kRate); }
};

enum class Voice { Pluck, Pad, Bass, Lead, Brass };

// Mixes one note in. The release comes after `length`, so the note covers length + release
// seconds; in a looping track that tail is what lands back at the start.
void Note(Track& t, float start, float length, int midi, float gain, Voice v) {
    float f = Midi(midi);
    float attack = v == Voice::Pad ? 0.08f : v == Voice::Brass ? 0.03f : 0.005f;
    float release = v == Voice::Pad ? 0.4f : v == Voice::Pluck ? 0.25f : 0.12f;
    long n = long((length + release) * kRate);
    long s0 = t.At(start);
    float lp = 0;
    for (long i = 0; i < n; ++i) {
        float time = float(i) / kRate;
        float env = time < attack ? time / attack : 1.0f;
        if (v == Voice::Pluck) env *= std::exp(-time * 5.0f);
        // The fade multiplies the envelope down to zero exactly at length + release, so the note
        // ends without a step in the signal.
        if (time > length) env *= std::max(0.0f, 1.0f - (time - length) / release);
        float ph = time * f;
        float x = 0;
        switch (v) {
        case Voice::Pluck:
            x = std::sin(kTau * ph) * 0.7f + std::sin(kTau * ph * 2) * 0.2f * std::exp(-time * 8) +
                std::sin(kTau * ph * 3) * 0.08f;
            break;
        case Voice::Pad:
            // The second sine is 0.3% sharp, so the two drift in and out of phase: at 220 Hz they
            // beat about 0.66 times a second.
            x = (std::sin(kTau * ph) + std::sin(kTau * ph * 1.003f) * 0.6f +
                 std::sin(kTau * ph * 2.0f) * 0.15f) *
                0.5f;
            break;
        case Voice::Bass: {
            // A saw from -1 to 1: ph = 0.25 gives 0.5 and ph = 0.75 gives -0.5. The low-pass below
            // keeps its state in lp from sample to sample, so samples must be made in order.
            float saw = 2.0f * (ph - std::floor(ph + 0.5f));
            lp += (saw - lp) * 0.08f;
            x = lp * 1.6f + std::sin(kTau * ph) * 0.5f;
            break;
        }
        case Voice::Lead: {
            float tri = 2.0f * std::fabs(2.0f * (ph - std::floor(ph + 0.5f))) - 1.0f;
            float vib = 1.0f + 0.004f * std::sin(kTau * 5.5f * time);
            x = tri * 0.6f + std::sin(kTau * ph * vib) * 0.4f;
            break;
        }
        case Voice::Brass: {
            float saw = 2.0f * (ph - std::floor(ph + 0.5f));
            // The filter opens as the note goes on, from 0.05 up to the cap of 0.5 after 0.75 s,
            // so the tone brightens.
            lp += (saw - lp) * std::min(0.5f, 0.05f + time * 0.6f);
            x = lp;
            break;
        }
        }
        t.Add(s0 + i, x * env * gain);
    }
}

void Kick(Track& t, float start, float gain) {
    long s0 = t.At(start);
    float phase = 0;
    for (long i = 0; i < long(0.35f * kRate); ++i) {
        float time = float(i) / kRate;
        float f = 45.0f + 110.0f * std::exp(-time * 30.0f);
        // The pitch falls from 155 Hz towards 45 Hz, so phase has to be summed step by step;
        // multiplying time by the current pitch would bend the sweep.
        phase += f / kRate;
        t.Add(s0 + i, std::sin(kTau * phase) * std::exp(-time * 9.0f) * gain);
    }
}

void Noise(Track& t, float start, float length, float gain, float decay, float highpass, Rng& rng) {
    long s0 = t.At(start);
    float prev = 0, lp = 0;
    for (long i = 0; i < long(length * kRate); ++i) {
        float time = float(i) / kRate;
        float n = rng.Next();
        // With highpass at 0 the low-pass equals the input and hp would be silence, which is why
        // that case uses the raw noise instead.
        lp += (n - lp) * (1.0f - highpass);
        float hp = n - lp;
        float x = highpass > 0 ? hp : n;
        prev = x;
        t.Add(s0 + i, x * std::exp(-time * decay) * gain);
    }
    (void)prev;
}

void Normalise(std::vector<float>& b, float peak) {
    float m = 0;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    // A silent buffer is left as it is rather than divided by almost nothing.
    if (m > 1e-6f)
        for (float& v : b)
            v *= peak / m;
}

struct Chord {
    int root; // midi
    bool minor;
};

// A looping song: chords a bar each, bass on the beats, an arpeggio in eighths, a tune, and drums.
Clip Song(float bpm, const std::vector<Chord>& chords, int repeats, const std::vector<int>& tune, float drive,
          unsigned seed) {
    // At 120 bpm a beat is 0.5 s and a bar 2 s; four chords played twice make 8 bars, a 16 s loop.
    float beat = 60.0f / bpm;
    float bar = beat * 4;
    int bars = int(chords.size()) * repeats;
    Track t(bar * float(bars), true);
    Rng rng{seed};
    for (int b = 0; b < bars; ++b) {
        const Chord& c = chords[size_t(b) % chords.size()];
        float s = float(b) * bar;
        int third = c.minor ? 3 : 4;
        // Root, third, fifth and octave in semitones: a minor chord on 57 gives 57, 60, 64, 69.
        // The pads use the first three, the arpeggio all four.
        int tones[4] = {c.root, c.root + third, c.root + 7, c.root + 12};
        for (int k = 0; k < 3; ++k)
            Note(t, s, bar * 0.95f, tones[k] + 12, 0.07f, Voice::Pad);
        // The bass sits an octave under the root and moves up a fifth on the third beat.
        for (int q = 0; q < 4; ++q)
            Note(t, s + float(q) * beat, beat * 0.8f, c.root - 12 + (q == 2 ? 7 : 0), 0.22f, Voice::Bass);
        static const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e)
            Note(t, s + float(e) * beat * 0.5f, beat * 0.45f, tones[arp[e]] + 12, 0.1f, Voice::Pluck);
        for (int q = 0; q < 4; ++q) {
            // Beats one and three get a kick in every song; the softer ones between need drive
            // above 0.5.
            if (q % 2 == 0 || drive > 0.5f) Kick(t, s + float(q) * beat, 0.35f * (q % 2 == 0 ? 1.0f : 0.6f));
            if (q % 2 == 1) Noise(t, s + float(q) * beat, 0.18f, 0.12f * (0.5f + drive), 18, 0.6f, rng);
            Noise(t, s + (float(q) + 0.5f) * beat, 0.05f, 0.05f * (0.4f + drive), 60, 0.95f, rng);
        }
        // The tune: four notes a bar from the list, played in the second half of the song.
        if (!tune.empty() && b >= int(chords.size())) {
            for (int q = 0; q < 4; ++q) {
                // The index counts from the song's first bar, not from where the tune enters. With
                // 4 chords and 16 notes, bar 4 gives 16 % 16 = 0, so the tune enters on its first
                // note. A 0 in the list is a rest.
                int n = tune[(size_t(b) * 4 + size_t(q)) % tune.size()];
                if (n > 0) Note(t, s + float(q) * beat, beat * 0.9f, n, 0.13f, Voice::Lead);
            }
        }
    }
    Normalise(t.buf, 0.75f);
    return {std::move(t.buf), true};
}

// Each pair is a MIDI note and its length in steps, except that the last note lasts `hold`
// instead. The buffer allows one step per note, plus hold and 0.6 s for the release, so longer
// notes before the last eat into that spare time.
Clip Jingle(const std::vector<std::pair<int, float>>& notes, float step, float hold, bool happy) {
    float length = step * float(notes.size()) + hold + 0.6f;
    Track t(length, false);
    float at = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        bool last = i + 1 == notes.size();
        Note(t, at, last ? hold : step * notes[i].second, notes[i].first, 0.3f,
             happy ? Voice::Brass : Voice::Lead);
        if (happy && last) {
            // Five and eight semitones below the last note complete a major chord: 84 gets 79 and
            // 76, with a bass two octaves down at 60.
            Note(t, at, hold, notes[i].first - 5, 0.2f, Voice::Brass);
            Note(t, at, hold, notes[i].first - 8, 0.2f, Voice::Brass);
            Note(t, at, hold, notes[i].first - 24, 0.25f, Voice::Bass);
        }
        at += step * notes[i].second;
    }
    // front() needs at least one note in the list.
    if (!happy) Note(t, 0, length - 0.6f, notes.front().first - 24, 0.15f, Voice::Pad);
    Normalise(t.buf, 0.8f);
    return {std::move(t.buf), false};
}

Clip CityHum() {
    Track t(8.0f, true);
    Rng rng{777};
    float brown = 0;
    for (size_t i = 0; i < t.buf.size(); ++i) {
        // Summed noise with a slight leak: the 0.995 pulls the level back to zero so that it
        // cannot wander off.
        brown = brown * 0.995f + rng.Next() * 0.03f;
        // This assigns rather than adds, so the horns have to be mixed in afterwards.
        t.buf[i] = brown;
    }
    // Far-off horns now and then.
    Note(t, 2.1f, 0.3f, 62, 0.05f, Voice::Brass);
    Note(t, 5.6f, 0.5f, 58, 0.04f, Voice::Brass);
    // Cross-fade the seam.
    size_t fade = size_t(0.5f * kRate), n = t.buf.size();
    // The last half second is blended into the first. At i = 0 the head is purely sample n - fade,
    // the one that follows the final sample kept by the resize, so the 7.5 s loop runs on without
    // a jump.
    for (size_t i = 0; i < fade; ++i) {
        float k = float(i) / float(fade);
        t.buf[i] = t.buf[i] * k + t.buf[n - fade + i] * (1 - k);
    }
    t.buf.resize(n - fade);
    Normalise(t.buf, 0.35f);
    return {std::move(t.buf), true};
}

Clip Horn() {
    Track t(0.7f, false);
    Note(t, 0, 0.55f, 64, 0.3f, Voice::Brass);
    Note(t, 0, 0.55f, 68, 0.3f, Voice::Brass);
    Normalise(t.buf, 0.8f);
    return {std::move(t.buf), false};
}

Clip Shot() {
    Track t(0.45f, false);
    Rng rng{4242};
    // The three layers are a full-band burst, a much shorter hiss for the crack, and a kick for
    // the low thump.
    Noise(t, 0, 0.45f, 0.9f, 14, 0.0f, rng);
    Noise(t, 0, 0.05f, 0.8f, 60, 0.7f, rng);
    Kick(t, 0, 0.6f);
    Normalise(t.buf, 0.9f);
    return {std::move(t.buf), false};
}

Clip Click() {
    Track t(0.08f, false);
    for (size_t i = 0; i < t.buf.size(); ++i) {
        float time = float(i) / kRate;
        t.buf[i] = std::sin(kTau * 1800.0f * time) * std::exp(-time * 70.0f) +
                   std::sin(kTau * 900.0f * time) * 0.5f * std::exp(-time * 50.0f);
    }
    Normalise(t.buf, 0.6f);
    return {std::move(t.buf), false};
}

} // namespace

float SynthClips::EngineSample(double& phase, float rpmHz, float load, unsigned& noise) {
    phase += double(rpmHz) / kRate;
    // The fraction is taken in double before narrowing, so the growing phase does not cost the
    // waveform its precision.
    float p = float(phase - std::floor(phase));
    noise = noise * 1664525u + 1013904223u;
    float n = float((noise >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    // Firing pulses with a few harmonics and some grit that grows with the load.
    float x = std::sin(kTau * p) * 0.55f + std::sin(kTau * p * 2) * 0.3f + std::sin(kTau * p * 3) * 0.12f +
              std::sin(kTau * p * 0.5f) * 0.25f;
    // Loudness doubles from idle to full load, while the grit goes from 0.05 to 0.17.
    return (x + n * (0.05f + 0.12f * load)) * (0.5f + 0.5f * load);
}

std::map<std::string, Clip> SynthClips::MakeAll() {
    std::map<std::string, Clip> m;
    // Bright and easy for the menu, a shade darker for the level list, a driving groove in the city.
    m["menu_music"] = Song(100, {{60, false}, {57, true}, {53, false}, {55, false}}, 2,
                           {72, 74, 76, 79, 76, 74, 72, 0, 69, 72, 74, 76, 77, 76, 74, 72}, 0.2f, 11);
    m["level_select_music"] = Song(108, {{53, false}, {55, false}, {52, true}, {57, true}}, 2,
                                   {69, 72, 74, 72, 71, 74, 76, 0, 76, 74, 72, 71, 69, 0, 72, 0}, 0.35f, 23);
    m["music_level"] = Song(120, {{57, true}, {53, false}, {60, false}, {55, false}}, 2,
                            {76, 0, 76, 79, 77, 76, 74, 0, 72, 74, 76, 72, 74, 0, 71, 0}, 0.9f, 37);
    m["music_level_complete"] = Jingle({{72, 1}, {76, 1}, {79, 1}, {84, 1}}, 0.14f, 1.4f, true);
    m["music_all_complete"] =
        Jingle({{67, 1}, {72, 1}, {76, 1}, {79, 2}, {76, 1}, {79, 1}, {84, 1}}, 0.16f, 2.2f, true);
    m["music_level_failed"] = Jingle({{69, 1}, {67, 1}, {64, 1}, {60, 2}}, 0.32f, 1.2f, false);
    m["effects_city"] = CityHum();
    m["van_horn"] = Horn();
    m["gun_shot"] = Shot();
    m["ui_click"] = Click();
    return m;
}

} // namespace cv::render
