#pragma once
// The desktop player's own settings, kept in the store beside the others under keys of ours: full screen or
// a window (and the window's last size), the drawing quality and the frames-a-second counter. The menu
// writes them; the window program reads them at start and whenever the revision moves on, and applies them.
#include <cstdint>

namespace cv {

struct DesktopPrefs {
    enum class Quality : int32_t { Auto = 0, Low = 1, High = 2 };

    static constexpr const char* kFullScreenKey = "desktopFullScreen";
    static constexpr const char* kQualityKey = "desktopQuality";
    static constexpr const char* kShowFpsKey = "desktopShowFps";
    static constexpr const char* kWindowWidthKey = "desktopWindowWidth";
    static constexpr const char* kWindowHeightKey = "desktopWindowHeight";

    // A remembered window smaller than this is not one a player can use: the game's own size is taken.
    static constexpr int32_t kMinWidth = 320, kMinHeight = 200, kMaxSide = 16384;

    bool fullScreen = false;
    Quality quality = Quality::Auto;
    bool showFps = false;
    int32_t windowWidth = 0, windowHeight = 0; // 0: none remembered

    // What the store holds; a value out of its range falls back to its default with a log line.
    static DesktopPrefs Load();
    static void SaveFullScreen(bool on);
    static void SaveQuality(Quality q);
    static void SaveShowFps(bool on);
    static void SaveWindowSize(int32_t width, int32_t height);
    // Moves on with every save, so a reader knows when to look again.
    static uint32_t Revision();
};

} // namespace cv
