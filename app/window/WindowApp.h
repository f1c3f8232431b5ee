#pragma once
// `cashvan` in a window: one SDL window with an OpenGL 3.3 core context, the engine on its real clock from
// the start-up scene, and per loop: window events to the input model, one engine frame, then the 3D view
// (moving bodies drawn between their physics steps), the UI, the ad SDK's overlay, sound, and the next frame
// paced by vsync or the target frame rate. Focus lost or minimised pauses the application; back in front, it
// stays paused under a "paused" notice until the player presses something.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/WindowMode.h"
#include "app/window/WindowPlayer.h"
#include "engine/draw/CityLayout.h"
#include "render/DrawLists.h"
#include "render/PoseInterpolator.h"
#include "render/QualityTier.h"
#include "render/SceneCollector.h"

namespace cv {
class Engine;
}

namespace cv::render {
class AdOverlay;
class AudioOutput;
class SceneRenderer;
class TextPainter;
class UiRenderer;
} // namespace cv::render

namespace cv::window {

class ControlDriver;
class DesktopView;
class FrameStats;
class PointerInput;
class WindowInput;

class WindowApp {
  public:
    explicit WindowApp(WindowOptions opts);
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // The exit code: 0 after a normal end, 2 without a display, 3 when a test player fails. In the browser
    // it returns once the frames are handed to the page, and the app must outlive it.
    int Run();

  private:
    enum class Open { Ok, NoDisplay, Failed };
    Open OpenWindow();
    void StartGame();
    // One frame of the loop; false once the loop ends.
    bool Step();
    // After the last frame: the exit code.
    int Finish();
    void Events();
    void Event(const SDL_Event& e);
    // Returns whether the 3D view was drawn (a camera was on).
    bool Draw(float dt);
    void DrawHelp();
    // The frames-a-second counter, when the player asked for it.
    void DrawFps();
    // The drawing quality the player chose, over the driver's (unless $CASHVAN_QUALITY forces one).
    void ApplyQuality();
    // The window's own notices over the game: the paused notice, the help key's hint.
    void DrawNotices(float time);
    // The level's objective dialog or pause panel is up.
    bool LevelDialogShown() const;
    void SetBackground(bool background);
    // A player's press after the window came back: resumes the application. Returns whether it did (the
    // press is then used up).
    bool ResumeByPlayer();
    void ToggleFullscreen();
    void UpdatePixelSize();
    void ScreenshotRun();
    Vec2 CanvasToWindow(Vec2 canvas) const;
    void Pace(double frameStart);
    void ReportRate(double now);
    void AdaptScale(double dt);
    // The 3D view's renderer, made on first use: its shaders compile after the first frame is up, as the
    // start-up scene has no 3D view to draw.
    render::SceneRenderer& Scene3d();

    WindowOptions opts_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool sdlUp_ = false, imguiUp_ = false;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<render::TextPainter> text_;
    std::unique_ptr<render::SceneRenderer> scene_;
    render::RenderQuality quality_;
    render::QualityTier driverTier_ = render::QualityTier::High; // what the driver's name chose
    int windowSamples_ = 0;                                      // the window's pixel format has these
    bool tierForced_ = false;
    std::unique_ptr<DesktopView> desktop_;
    std::unique_ptr<render::UiRenderer> ui_;
    std::unique_ptr<render::AdOverlay> ads_;
    std::unique_ptr<render::AudioOutput> audio_;
    std::shared_ptr<WindowInput> input_;
    std::unique_ptr<PointerInput> pointers_;
    std::unique_ptr<ControlDriver> controls_;
    std::unique_ptr<WindowPlayer> player_;
    std::unique_ptr<FrameStats> frameStats_;
    std::string frameStatsPath_;
    render::PoseInterpolator poses_;
    render::SceneCollector collector_;
    CityLayout city_; // the static city, for the 3D view and the minimap
    render::DrawLists statics_, moving_;
    std::vector<WindowNotice> notices_; // as last drawn
    bool staticsBuilt_ = false;

    bool quit_ = false, focused_ = true, minimised_ = false, background_ = false;
    bool adCovering_ = false, help_ = false, vsync_ = false;
    bool waitingForPlayer_ = false, resumedThisFrame_ = false;
    bool automated_ = false; // a test player or a screenshot run drives the window
    int exitCode_ = 0;
    int refreshHz_ = 60;
    int shownScene_ = -1; // the scene of the last frame, for the log
    int pixelW_ = 1280, pixelH_ = 720;
    std::optional<std::string> pendingShot_;
    double startedAt_ = 0, nextDeadline_ = 0;
    Uint64 lastCounter_ = 0;
    SDL_GameController* pad_ = nullptr;
    SDL_Sensor* accel_ = nullptr;
    int rateFrames_ = 0;
    float renderScale_ = 1;
    bool fixedScale_ = false;
    double frameAvg_ = 0, scaleHold_ = 2;
    double rateSince_ = 0;

    // The built-in screenshot run (--screenshot): where it is.
    enum class ShotStep { LoadLevel, CloseObjective, Play, Done } shotStep_ = ShotStep::Play;
    double shotAt_ = 0;
};

} // namespace cv::window
