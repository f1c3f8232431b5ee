#include "game/frontend/DesktopPrefs.h"

#include <atomic>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace cv {

namespace {

std::atomic<uint32_t> revision{0};
constexpr int32_t kMissing = std::numeric_limits<int32_t>::min();

// The stored int under `key` when it lies in lo..hi; otherwise `fallback`, with a line for the log (a
// missing key is no fault).
int32_t Checked(const char* key, int32_t lo, int32_t hi, int32_t fallback) {
    const int32_t v = Prefs::GetInt(key, kMissing);
    if (v == kMissing) {
        // The store keeps ints and floats apart: a float under our key is a fault too.
        const float f = Prefs::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
        if (f == f)
            Log::Infof("Desktop settings: stored {} = {} is not a whole number, using {}", key, f, fallback);
        return fallback;
    }
    if (v < lo || v > hi) {
        Log::Infof("Desktop settings: stored {} = {} is not in {}..{}, using {}", key, v, lo, hi, fallback);
        return fallback;
    }
    return v;
}

void Saved(const char* key, int32_t v) {
    Prefs::SetInt(key, v);
    ++revision;
}

} // namespace

DesktopPrefs DesktopPrefs::Load() {
    DesktopPrefs p;
    p.fullScreen = Checked(kFullScreenKey, 0, 1, 0) == 1;
    p.quality = Quality(Checked(kQualityKey, 0, 2, int32_t(Quality::Auto)));
    p.showFps = Checked(kShowFpsKey, 0, 1, 0) == 1;
    const int32_t w = Checked(kWindowWidthKey, kMinWidth, kMaxSide, 0);
    const int32_t h = Checked(kWindowHeightKey, kMinHeight, kMaxSide, 0);
    // Half a size is no size.
    if (w > 0 && h > 0) p.windowWidth = w, p.windowHeight = h;
    return p;
}

void DesktopPrefs::SaveFullScreen(bool on) {
    Saved(kFullScreenKey, on ? 1 : 0);
}

void DesktopPrefs::SaveQuality(Quality q) {
    Saved(kQualityKey, int32_t(q));
}

void DesktopPrefs::SaveShowFps(bool on) {
    Saved(kShowFpsKey, on ? 1 : 0);
}

void DesktopPrefs::SaveWindowSize(int32_t width, int32_t height) {
    if (width < kMinWidth || height < kMinHeight || width > kMaxSide || height > kMaxSide) return;
    Prefs::SetInt(kWindowWidthKey, width);
    Saved(kWindowHeightKey, height);
}

uint32_t DesktopPrefs::Revision() {
    return revision.load();
}

} // namespace cv
