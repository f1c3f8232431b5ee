/*
 * Runs the game in an SDL window: it opens the window with its OpenGL context, starts the engine
 * on top of them, and then repeats Step until the game ends. Step takes a frame through in a set
 * order: events are turned into pointer and control input, the controls are updated, the engine
 * advances, and Draw paints the 3D scene, the UI and the notices. Three flags shared by the event
 * code and the frame loop, background_, waitingForPlayer_ and adCovering_, decide whether input
 * reaches the game. Run must open the window before StartGame, and must make desktop_ before the
 * first Step, because these use one another without checking.
 */
#include "app/window/WindowApp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>

#include "app/GameSetup.h"
#include "app/window/ControlDriver.h"
#include "app/window/DesktopView.h"
#include "app/window/FrameStats.h"
#include "app/window/PointerInput.h"
#include "app/window/WindowInput.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/draw/Look.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/input/Screen.h"
#include "engine/ui/Tap.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GameplayLayout.h"
#include "game/scenes/CityPlan.h"
#include "game/scenes/GameContent.h"
#include "kits/adnetwork/AdNetwork.h"
#include "render/AdOverlay.h"
#include "render/AudioOutput.h"
#include "render/CityDecor.h"
#include "render/Gl.h"
#include "render/QualityTier.h"
#include "render/SceneRenderer.h"
#include "render/Screenshot.h"
#include "render/TextPainter.h"
#include "render/UiRenderer.h"

namespace cv::window {

using namespace cv::render;
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kStartupScene = 0, kGameplayScene = 3;
#ifdef __EMSCRIPTEN__
constexpr bool kOnPage = true;
#else
constexpr bool kOnPage = false;
#endif

// Also works on a difference of two counters, which is how Step measures a frame.
double Seconds(Uint64 counter) {
    return double(counter) / double(SDL_GetPerformanceFrequency());
}

// Looks at the scene's root objects only, not at their children. Draw uses the answer to decide
// whether the prebuilt city is part of the picture.
bool HasWorldRoot(Engine& e) {
    Scene* s = e.ActiveScene();
    if (!s) return false;
    for (GameObject* r : s->Roots())
        if (const Look* look = r->GetComponent<Look>(); look && look->kind == LookKind::City) return true;
    return false;
}

// The view matrix of a camera pose, in the engine's convention (see engine/camera/Camera.h).
Mat4 ViewOf(const Mat4& pose) {
    // Inverts the pose without a general matrix inverse: the camera's axes become the rows, and
    // each translation is minus the position measured along that axis. Forward is negated because
    // OpenGL looks down negative z. For a camera at (0, 0, -10) facing +z, row 2 is (0, 0, -1,
    // -10), so the world's origin lands at z = -10, ten units ahead.
    Vec3 right = pose.Column(0).Normalized(), up = pose.Column(1).Normalized(),
         fwd = pose.Column(2).Normalized();
    Vec3 pos = pose.Column(3);
    Mat4 m;
    auto row = [&](int r, Vec3 axis, float sign) {
        m(r, 0) = sign * axis.x, m(r, 1) = sign * axis.y, m(r, 2) = sign * axis.z;
        m(r, 3) = -sign * Dot(axis, pos);
    };
    row(0, right, 1);
    row(1, up, 1);
    row(2, fwd, -1);
    return m;
}

// The objective dialog's close button, once the level shows it.
GameObject* ObjectiveClose(Engine& e) {
    // Null both when the level has no layout yet and when the dialog is not shown, so
    // ScreenshotRun can simply ask again on the next frame.
    GameplayLayout* layout = GameplayLayout::Find(e);
    return layout && layout->Shown(GameScreen::Objective) ? layout->Answer(GameScreen::Objective) : nullptr;
}

} // namespace

WindowApp::WindowApp(WindowOptions opts) : opts_(std::move(opts)) {}

WindowApp::~WindowApp() {
    // The game goes before the window it draws into and the audio device it plays on. A pad still plugged
    // in at quit: the game lets go of it before the player's virtual one is unplugged, and both before SDL.
    controls_.reset();
    desktop_.reset();
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    player_.reset();
    pointers_.reset();
    engine_.reset();
    audio_.reset();
    scene_.reset();
    ui_.reset();
    // The ImGui backend deletes its OpenGL objects here, so the context must still exist. Each
    // step from here on is guarded by what was really made, so an app whose OpenWindow gave up
    // early can be destroyed too.
    if (imguiUp_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    if (accel_) SDL_SensorClose(accel_);
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlUp_) SDL_Quit();
    Log::Shutdown();
}

WindowApp::Open WindowApp::OpenWindow() {
    // SDL would otherwise make mouse events out of touches as well, and one finger would arrive
    // twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The click that brings the window to the front also arrives as a press, so that one click can
    // end the pause in ResumeByPlayer.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment is taken as it is, even one that draws nowhere. Only when
    // SDL falls back to "offscreen" or "dummy" by itself does that count as having no display.
    bool chosen = driver && *driver;
#ifdef __linux__
    // Without X or Wayland there is nothing to show a window on (SDL would fall back to drawing off screen).
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return Open::NoDisplay;
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Open::NoDisplay;
    sdlUp_ = true;
    std::string used = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (used == "offscreen" || used == "dummy")) return Open::NoDisplay;
    // The result is not looked at: pads and sensors are extras, and the game starts without them.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);

#ifdef __EMSCRIPTEN__
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The drawing quality follows the driver, which only a context can name: open without multisampling,
    // and where the driver's tier wants samples open again with them (they belong to the window's pixel
    // format). A software rasteriser keeps its first window: its start is most of a launch there, and a
    // multisampled context costs it more again.
    const char* tierEnv = std::getenv("CASHVAN_QUALITY");
    const char* msaaEnv = std::getenv("CASHVAN_MSAA");
    RenderQuality quality;
    int samples = 0;
    // Tries at most twice: first with the samples asked for, then with none, for a driver that
    // refuses a multisampled window. It ends with window_ and gl_ both set or both null, and
    // `samples` says what the window was opened with. The window starts hidden, so opening it a
    // second time is not seen on screen.
    auto create = [&] {
        for (int attempt = 0; attempt < 2 && !gl_; ++attempt) {
            // These attributes choose the window's pixel format, so they have to be set before
            // SDL_CreateWindow.
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
            window_ = SDL_CreateWindow(
                "Cash Van", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
            if (window_) gl_ = SDL_GL_CreateContext(window_);
            if (!gl_) {
                if (window_) SDL_DestroyWindow(window_);
                window_ = nullptr;
                samples = 0;
            }
        }
    };
    create();
    if (gl_) {
        SDL_GL_MakeCurrent(window_, gl_);
        auto glText = [](GLenum name) {
            // glGetString gives null on an error, and a std::string must not be built from null.
            const GLubyte* t = glGetString(name);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        std::string renderer = glText(GL_RENDERER), vendor = glText(GL_VENDOR);
        quality = ChooseQuality(renderer, vendor, tierEnv, msaaEnv);
#ifdef __EMSCRIPTEN__
        // The page's canvas and its touch handlers belong to the first window: it is kept.
        const bool reopen = false;
#else
        const bool reopen = quality.msaaSamples > samples;
#endif
        if (reopen) {
            SDL_GL_DeleteContext(gl_);
            SDL_DestroyWindow(window_);
            gl_ = nullptr;
            window_ = nullptr;
            samples = quality.msaaSamples;
            create();
        }
        // Records what the window was opened with, not what the tier wished for: create may have
        // fallen back to 0, and a page keeps its first window without samples. ApplyQuality later
        // takes windowSamples_ as the upper limit.
        quality.msaaSamples = samples;
        driverTier_ = quality.tier;
        windowSamples_ = samples;
        // Only a value that ParseTier accepts overrides the player's setting; with any other the
        // menu's choice still counts.
        tierForced_ = tierEnv && ParseTier(tierEnv);
        Log::Infof("Window: OpenGL by {} ({}), drawing quality {}", vendor, renderer, Describe(quality));
    }
    if (!gl_) {
        std::cerr << "cashvan: cannot open an OpenGL 3.3 window (" << SDL_GetError() << ").\n";
        return Open::Failed;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_ShowWindow(window_);
    // SDL returns 0 when the swap interval was accepted. The answer decides whether Pace has to
    // wait by itself and whether Step rounds frame times to the display's beat.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    // SDL reports a refresh rate of 0 when it does not know it; refreshHz_ then keeps the value it
    // had.
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        refreshHz_ = mode.refresh_rate;
#ifndef __EMSCRIPTEN__
    if (samples > 0) glEnable(GL_MULTISAMPLE);
#endif

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the UI is ours; ImGui keeps no settings
    io.LogFilename = nullptr;
    text_ = std::make_unique<TextPainter>();
    text_->LoadFonts();
    // In the browser the backend's own default matches the ES flavour it was built for.
    ImGui_ImplOpenGL3_Init(kGlslEs ? nullptr : "#version 330 core");
    imguiUp_ = true;
    quality_ = quality;
    ui_ = std::make_unique<UiRenderer>(*text_);
    ads_ = std::make_unique<AdOverlay>(*text_);
    return Open::Ok;
}

// Made on first use with the quality_ of that moment, so ApplyQuality only has to drop the
// renderer for a new quality to take hold. The OpenGL context must be current.
SceneRenderer& WindowApp::Scene3d() {
    if (!scene_) scene_ = std::make_unique<SceneRenderer>(quality_);
    return *scene_;
}

void WindowApp::UpdatePixelSize() {
    // Drawable pixels and window units differ on a HiDPI display: 2560 pixels across a window of
    // 1280 units give the pointers a ratio of 2. A window with no size leaves the old ratio, which
    // avoids a division by zero, and pointers_ is still null until StartGame makes it.
    SDL_GL_GetDrawableSize(window_, &pixelW_, &pixelH_);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (pointers_ && ww > 0 && wh > 0)
        pointers_->SetPixelRatio(float(pixelW_) / float(ww), float(pixelH_) / float(wh));
    Screen::SetPixelSize(float(std::max(1, pixelW_)), float(std::max(1, pixelH_)));
}

// The way back from PointerInput's WindowToCanvas, for a player that has to aim real window events
// at controls. Canvas y grows upward and window y downward, hence the flip: at scale 1.5 in a
// window 1080 pixels high with a ratio of 1, canvas y 100 becomes 1080 - 150 = 930.
Vec2 WindowApp::CanvasToWindow(Vec2 canvas) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float s = Screen::ScaleFactor();
    float rx = pixelW_ > 0 ? float(ww) / float(pixelW_) : 1,
          ry = pixelH_ > 0 ? float(wh) / float(pixelH_) : 1;
    return {canvas.x * s * rx, (float(pixelH_) - canvas.y * s) * ry};
}

void WindowApp::StartGame() {
    std::error_code ec;
    // This form reports a failure through `ec` instead of throwing. With no data directory nothing
    // is created, and the store is kept in memory below.
    if (!opts_.dataDir.empty()) std::filesystem::create_directories(opts_.dataDir, ec);
    Log::Configure(opts_.dataDir, kOnPage); // a page has no log file to look at, only its console
    EngineOptions eo;
    eo.dataDir = opts_.dataDir;
    eo.inMemoryStore = opts_.dataDir.empty();
    eo.realClock = true;
    engine_ = std::make_unique<Engine>(eo);
    SetUpGame(*engine_, GameSetupOptions{opts_.dataDir, opts_.settingsFile, false});
    engine_->App().SetDisplayRefreshRate(refreshHz_);
    // Run has settled automated_ before this is called.
    engine_->App().SetLaunchOpener(!automated_);

    // Pointers and controls queue into this one source, so the model meets touches and keys in the
    // order they were pushed. Both keep a reference to it, so it has to outlive them.
    input_ = std::make_shared<WindowInput>();
    Input::Model().AddSource(input_);
    pointers_ = std::make_unique<PointerInput>(*input_);
    controls_ = std::make_unique<ControlDriver>(*input_);
    UpdatePixelSize();
    audio_ = std::make_unique<AudioOutput>();
    // A phone's accelerometer (when SDL reports one) tilts the van in the tilt steering option.
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
    // The city is worked out once and kept for the whole run, whichever scene is loaded. Draw
    // shows it only in scenes where HasWorldRoot finds it.
    city_ = gameplay::CityPlan::Of(GameContent::Get().world);
    CityDecor::Build(city_, statics_);
    staticsBuilt_ = true;
    if (!engine_->LoadScene(kStartupScene))
        throw std::runtime_error("the start-up scene could not be loaded");
}

// Called after every window event, so it acts only when the state really changes. Held pointers
// and keys are let go in both directions, because a key released while another window has the
// focus is never reported here. Coming back to the front does not end the pause: waitingForPlayer_
// stays set until a press.
void WindowApp::SetBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    Log::Infof("Window: {}", background ? "in the background, the game is paused" : "in front again");
    pointers_->ReleaseAll();
    controls_->ReleaseAll();
    if (!background) return; // back in front, the game waits for the player (ResumeByPlayer)
    audio_->SetPaused(true);
    engine_->SetApplicationPaused(true);
    waitingForPlayer_ = true;
}

// Returns true when the press was used up by ending the pause; the callers for keys, clicks and
// touches then drop that event so it does not also press a button. The pad is read from its state
// and not from events, so resumedThisFrame_ makes Step skip the controls for that one frame
// instead.
bool WindowApp::ResumeByPlayer() {
    if (!waitingForPlayer_ || background_) return false;
    waitingForPlayer_ = false;
    resumedThisFrame_ = true;
    audio_->SetPaused(false);
    // A full-screen ad keeps the game paused until it is closed.
    if (!adCovering_) engine_->SetApplicationPaused(false);
    return true;
}

// The order of the tests in each case matters: a covering ad and a waiting pause get their turn
// before the game's own pointers and controls do.
void WindowApp::Event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        return;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A test drives the window without a window manager: only the focus changes its player sends
            // count.
            if (!automated_ || e.window.data1 == WindowPlayer::kPlayerEvent) focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: // a browser tab put behind another
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdatePixelSize();
            break;
        default:
            break;
        }
        // Both conditions must be right again before the game counts as in front. A window that
        // was minimised and lost its focus stays in the background after "restored" alone, until
        // the focus returns as well.
        SetBackground(!focused_ || minimised_);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode key = e.key.keysym.sym;
        // Back from the background: the first key only takes the game out of its pause.
        if (down && !e.key.repeat && !adCovering_ && ResumeByPlayer()) return;
        // F11 and H are taken before the ad check below, so they work over an ad too. Key repeats
        // are left out, or holding the key would switch back and forth.
        if (down && key == SDLK_F11 && !e.key.repeat) {
            ToggleFullscreen();
            return;
        }
        if (down && key == SDLK_h && !e.key.repeat) {
            help_ = !help_;
            return;
        }
        // Key releases stop here as well. Nothing stays held because of it, since Step let go of
        // the controls when the ad appeared.
        if (adCovering_) {
            // The ad's own back button: Esc closes it as the close control does.
            if (down && (key == SDLK_ESCAPE || key == SDLK_AC_BACK)) {
                waitingForPlayer_ = false;
                AdOverlay::Close();
            }
            return;
        }
        if (!background_ && !waitingForPlayer_) controls_->Key(key, down, e.key.repeat != 0);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
        // A mouse event made from a touch is skipped, because the finger has events of its own.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
        if (adCovering_) {
            if (AdOverlay::HitsClose(pointers_->WindowToCanvas(float(e.button.x), float(e.button.y)))) {
                waitingForPlayer_ = false;
                AdOverlay::Close();
            }
            return;
        }
        if (ResumeByPlayer()) return;
        // The click that puts the help away does nothing else.
        if (help_) {
            help_ = false;
            return;
        }
        controls_->PointerUsed();
        // The pointer is brought to the click first, as it may be somewhere old: mouse motion is
        // dropped while an ad or the pause is up.
        pointers_->MouseMove(float(e.button.x), float(e.button.y));
        pointers_->MouseDown(float(e.button.x), float(e.button.y));
        // The click has already gone to the UI as a pointer press; in the shooting mode it also
        // holds the fire control until the button is released.
        if (controls_->ShootingMode()) controls_->SetMouseFire(true);
        return;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
        // Not held back by an ad or the pause, so a button let go then does not stay down. MouseUp
        // ignores a release whose press was used up elsewhere.
        pointers_->MouseUp();
        controls_->SetMouseFire(false);
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || adCovering_ || waitingForPlayer_) return;
        pointers_->MouseMove(float(e.motion.x), float(e.motion.y));
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come as fractions of the window, 0 to 1, so its size is needed to place
        // them: 0.5 across 1280 units is 640.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (adCovering_) {
            if (e.type == SDL_FINGERDOWN && AdOverlay::HitsClose(pointers_->WindowToCanvas(
                                                e.tfinger.x * float(ww), e.tfinger.y * float(wh)))) {
                waitingForPlayer_ = false;
                AdOverlay::Close();
            }
            return;
        }
        // The finger that ends the pause is never registered with the pointers, so its later moves
        // and its lift find no entry there and are ignored.
        if (e.type == SDL_FINGERDOWN && ResumeByPlayer()) return;
        if (waitingForPlayer_) return;
        if (e.type == SDL_FINGERDOWN) controls_->PointerUsed();
        if (e.type == SDL_FINGERDOWN)
            pointers_->FingerDown(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y, ww, wh);
        else if (e.type == SDL_FINGERMOTION)
            pointers_->FingerMove(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y, ww, wh);
        else
            pointers_->FingerUp(e.tfinger.fingerId);
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        // The pad's back buttons close a full-screen ad, as Esc does; everything else the pad does is read
        // from its state by the controls.
        if (adCovering_ && (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                            e.cbutton.button == SDL_CONTROLLER_BUTTON_START)) {
            waitingForPlayer_ = false;
            AdOverlay::Close();
        }
        if (!adCovering_) ResumeByPlayer();
        return;
    case SDL_CONTROLLERDEVICEADDED:
        // One pad plays at a time: another one plugged in meanwhile is not opened.
        if (!pad_) {
            // For an added device `which` is a device index, but for a removed one it is an
            // instance id, so the removal below compares it with the open pad's instance id.
            pad_ = SDL_GameControllerOpen(e.cdevice.which);
            if (pad_ && SDL_GameControllerHasSensor(pad_, SDL_SENSOR_ACCEL))
                SDL_GameControllerSetSensorEnabled(pad_, SDL_SENSOR_ACCEL, SDL_TRUE);
            controls_->SetPad(pad_);
        }
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
            // What the pad was holding is let go while it is still open, or the van would keep its
            // throttle after the plug is pulled.
            controls_->ReleaseAll();
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            controls_->SetPad(nullptr);
        }
        return;
    case SDL_CONTROLLERSENSORUPDATE:
    case SDL_SENSORUPDATE: {
        const float* d = e.type == SDL_SENSORUPDATE ? e.sensor.data : e.csensor.data;
        // Other sensors, such as a gyroscope, use the same event types, so the kind is checked for
        // both sources.
        if (e.type == SDL_SENSORUPDATE &&
            SDL_SensorGetType(SDL_SensorFromInstanceID(e.sensor.which)) != SDL_SENSOR_ACCEL)
            return;
        if (e.type == SDL_CONTROLLERSENSORUPDATE && e.csensor.sensor != SDL_SENSOR_ACCEL) return;
        // Metres per second squared to units of gravity, as the game reads its accelerometer.
        float x = d[0] / SDL_STANDARD_GRAVITY, y = d[1] / SDL_STANDARD_GRAVITY,
              z = d[2] / SDL_STANDARD_GRAVITY;
        input_->Push([x, y, z](InputModel& m) { m.SetTilt(x, y, z); });
        return;
    }
    default:
        return;
    }
}

void WindowApp::ToggleFullscreen() {
    desktop_->ToggleFullScreen();
    // Read again at once, so that clicks later in this same batch of events are placed by the new
    // size.
    UpdatePixelSize();
}

// Called at start and whenever DesktopView::Update reports a new choice. Auto goes back to the
// driver's own tier remembered by OpenWindow. Where the tier stays the same nothing is touched,
// which spares making the renderer again.
void WindowApp::ApplyQuality() {
    using Q = DesktopPrefs::Quality;
    const Q chosen = desktop_->Prefs().quality;
    if (tierForced_) {
        if (chosen != Q::Auto)
            Log::Info("Window: $CASHVAN_QUALITY decides the drawing quality, not the settings");
        return;
    }
    const QualityTier tier = chosen == Q::Auto  ? driverTier_
                             : chosen == Q::Low ? QualityTier::Low
                                                : QualityTier::High;
    if (tier == quality_.tier) return;
    quality_ = QualityOf(tier);
    // Samples belong to the window's pixel format, fixed when it opened: low turns them off, high uses
    // those the window has.
    quality_.msaaSamples = tier == QualityTier::Low ? 0 : windowSamples_;
#ifndef __EMSCRIPTEN__
    if (windowSamples_ > 0 && quality_.msaaSamples > 0)
        glEnable(GL_MULTISAMPLE);
    else if (windowSamples_ > 0)
        glDisable(GL_MULTISAMPLE);
#endif
    // The renderer is made again with the new shadow map on its next use.
    scene_.reset();
    Log::Infof("Window: drawing quality {} as the player chose", Describe(quality_));
}

void WindowApp::Events() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Event(e);
}

// Called once per frame in a screenshot run, it moves through its steps: load the level, close the
// objective dialog, let the game run for opts_.after seconds, ask for the picture. shotAt_ has two
// uses: first the time to stop waiting for a dialog, then the time of the picture. With `after` at
// 3, a dialog closed at second 20 gives a picture at second 23.
void WindowApp::ScreenshotRun() {
    double now = Seconds(SDL_GetPerformanceCounter());
    switch (shotStep_) {
    case ShotStep::LoadLevel:
        // Straight into the level once the start-up scene's services are up.
        if (engine_->Clock().frameCount < 2) return;
        LevelSelection::Level_Index = opts_.level;
        engine_->LoadScene(kGameplayScene);
        shotStep_ = ShotStep::CloseObjective;
        shotAt_ = now + 10;
        return;
    case ShotStep::CloseObjective:
        if (GameObject* close = ObjectiveClose(*engine_)) {
            std::string err;
            // A tap that fails leaves the step as it is and is tried again on the next frame. The
            // ten seconds only count while no dialog is there to close.
            if (TapControl(close, &err)) {
                shotStep_ = ShotStep::Play;
                shotAt_ = now + opts_.after;
            }
        } else if (now > shotAt_) {
            shotStep_ = ShotStep::Play; // no dialog to close: take the level as it is
            shotAt_ = now + opts_.after;
        }
        return;
    case ShotStep::Play:
        if (now >= shotAt_ && !pendingShot_) {
            pendingShot_ = opts_.screenshot;
            // Draw saves the picture later in this frame; seeing Done, it then ends the run.
            shotStep_ = ShotStep::Done;
        }
        return;
    case ShotStep::Done:
        return;
    }
}

bool WindowApp::LevelDialogShown() const {
    Scene* scene = engine_->ActiveSceneIndex() == kGameplayScene ? engine_->ActiveScene() : nullptr;
    if (!scene) return false;
    auto* layout = scene->System<GameplayLayout>();
    return layout && (layout->Shown(GameScreen::Objective) || layout->Shown(GameScreen::Pause));
}

void WindowApp::DrawNotices(float time) {
    // The list describes one frame only. DrawFps adds to it afterwards, so it has to be called
    // after this method or its entry would be lost.
    notices_.clear();
    UiPainter top(ImGui::GetForegroundDrawList());
    float s = Screen::ScaleFactor();
    Vec2 canvas = Screen::CanvasSize();
    UiSpace space{s, float(pixelH_)};
    // A notice in reference pixels, kept for the layout dump.
    auto box = [&](const std::string& what, Vec2 min, Vec2 max) {
        notices_.push_back({what, min, max});
        // Canvas y grows upward and pixel y downward, so the top-left corner in pixels is made of
        // min.x and max.y.
        return Frame::Rect(space.ToPx({min.x, max.y}), space.ToPx({max.x, min.y}));
    };
    if (waitingForPlayer_ && !adCovering_) {
        top.List()->AddRectFilled({0, 0}, {float(pixelW_), float(pixelH_)}, Rgba(0, 0, 0, 0.5f));
        // Centred on the canvas: on one 1920 wide, a panel of 640 starts at x = 640.
        Vec2 size{640, 230}, min{(canvas.x - size.x) * 0.5f, (canvas.y - size.y) * 0.5f};
        Frame f = box("PAUSED", min, min + size);
        top.FillAll(f, 24 * s, Rgba(0.13f, 0.19f, 0.31f, 0.97f));
        top.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, 24 * s, Rgba(0.98f, 0.76f, 0.2f, 0.9f), 3 * s);
        text_->Centred(top, f.L(f.w * 0.5f, f.h - 70 * s), "PAUSED", 64 * s, Rgba(0.98f, 0.76f, 0.2f, 1));
        text_->Centred(top, f.L(f.w * 0.5f, 60 * s), "Click, tap or press any key to play on", 28 * s,
                       Rgba(1, 1, 1, 1));
        // The pause panel stands alone; the hints about keys are not drawn with it.
        return;
    }
    if (help_ || !opts_.hasKeyboard) return;
    // The level's objective and its pause panel say where the keys are: a phone has no H key, so this is
    // the window's to say, not the screens'.
    if (LevelDialogShown()) {
        Vec2 size{400, 46}, min{(canvas.x - size.x) * 0.5f, 8};
        Frame f = box("Press H for the keys", min, min + size);
        top.FillAll(f, 23 * s, Rgba(0.05f, 0.07f, 0.12f, 0.85f));
        text_->Draw(top, f, "Press H for the keys", 26 * s, Rgba(0.98f, 0.76f, 0.2f, 1),
                    TextAnchor::MiddleCenter);
    } else if (!automated_ && time < 8.0f) {
        Frame f = box("Press H for the keys", {12, canvas.y - 40}, {400, canvas.y - 8});
        text_->Draw(top, f, "Press H for the keys", 22 * s, Rgba(1, 1, 1, 0.8f), TextAnchor::MiddleLeft);
    }
}

void WindowApp::DrawHelp() {
    UiPainter p(ImGui::GetForegroundDrawList());
    float s = Screen::ScaleFactor();
    Vec2 canvas = Screen::CanvasSize();
    UiSpace space{s, float(pixelH_)};
    // The panel's size is in reference pixels, so it takes up the same share of the layout at any
    // window size; the factor s turns its inner measures into real pixels.
    Vec2 size{1200, 560};
    Vec2 min{(canvas.x - size.x) * 0.5f, (canvas.y - size.y) * 0.5f};
    Frame f = Frame::Rect(space.ToPx({min.x, min.y + size.y}), space.ToPx({min.x + size.x, min.y}));
    p.List()->AddRectFilled({0, 0}, {float(pixelW_), float(pixelH_)}, Rgba(0, 0, 0, 0.45f));
    p.FillAll(f, 24 * s, Rgba(0.13f, 0.19f, 0.31f, 0.97f));
    p.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, 24 * s, Rgba(0.98f, 0.76f, 0.2f, 0.9f), 3 * s);
    const GameContent& gc = GameContent::Get();
    const auto& dc = gc.captions.desktop;
    const ImU32 gold = Rgba(0.98f, 0.76f, 0.2f, 1), white = Rgba(1, 1, 1, 1);
    text_->Centred(p, f.L(f.w * 0.5f, f.h - 46 * s), dc.controls, 44 * s, gold);
    // The same two lists as the menu's controls page, side by side.
    auto column = [&](const std::string& heading, const std::vector<content::ControlRow>& rows, float x) {
        // Inside the panel y is counted from its lower edge. The heading sits at 560 - 110 = 450
        // and each row 40 lower, so the tenth row is centred at 50 and an eleventh, at 10, would
        // reach past the edge.
        float y = f.h - 110 * s;
        text_->Draw(p, f.Sub(x, y - 20 * s, x + 570 * s, y + 20 * s), heading, 28 * s, gold,
                    TextAnchor::MiddleLeft);
        for (const content::ControlRow& r : rows) {
            y -= 40 * s;
            text_->Draw(p, f.Sub(x, y - 18 * s, x + 200 * s, y + 18 * s), r.press, 24 * s, gold,
                        TextAnchor::MiddleLeft);
            text_->Draw(p, f.Sub(x + 210 * s, y - 18 * s, x + 570 * s, y + 18 * s), r.does, 24 * s, white,
                        TextAnchor::MiddleLeft);
        }
    };
    // Each column is 570 wide: the first runs from 30 to 600 and the second from 615 to 1185,
    // inside a panel of 1200.
    column(dc.keys, gc.controls.keys, 30 * s);
    column(dc.gamepad, gc.controls.gamepad, 615 * s);
}

void WindowApp::DrawFps() {
    UiPainter top(ImGui::GetForegroundDrawList());
    float s = Screen::ScaleFactor();
    Vec2 canvas = Screen::CanvasSize();
    UiSpace space{s, float(pixelH_)};
    const std::string text = fmt::format("{:.0f} FPS", desktop_->Fps());
    Vec2 min{canvas.x - 132, canvas.y - 34}, max{canvas.x - 6, canvas.y - 4};
    // Recorded like the other notices, so the layout dump sees the counter as well.
    notices_.push_back({text, min, max});
    Frame f = Frame::Rect(space.ToPx({min.x, max.y}), space.ToPx({max.x, min.y}));
    top.FillAll(f, 8 * s, Rgba(0, 0, 0, 0.55f));
    text_->Draw(top, f, text, 22 * s, Rgba(1, 1, 1, 0.9f), TextAnchor::MiddleCenter);
}

bool WindowApp::Draw(float dt) {
    // Read every frame, so the viewport and the UI layout agree with the window even if no event
    // announced a new size.
    UpdatePixelSize();
    float time = float(engine_->Clock().unscaledTime);
    glViewport(0, 0, pixelW_, pixelH_);
    bool drew3d = false;
    Camera* cam = Camera::Main();
    if (cam) {
        SceneView view;
        Mat4 pose = poses_.CameraPose(*cam);
        view.view = ViewOf(pose);
        view.projection = Mat4::From(cam->ProjectionMatrix());
        view.eye = pose.Column(3);
        view.forward = pose.Column(2).Normalized();
        view.width = pixelW_, view.height = pixelH_;
        // Only the 3D view is drawn at the reduced scale that AdaptScale picks; the UI below keeps
        // the window's full pixels, so text stays sharp.
        view.scale = renderScale_;
        view.time = time;
        bool city = staticsBuilt_ && HasWorldRoot(*engine_);
        // Moving things are gathered anew for each frame, while statics_ was built once in
        // StartGame. Outside the city an empty list stands in for it.
        moving_.Clear();
        collector_.Collect(*engine_, poses_, city, time, dt, view.eye, moving_);
        static const DrawLists kNone;
        Scene3d().Render(view, city ? statics_ : kNone, moving_);
        drew3d = true;
    } else {
        glClearColor(0.06f, 0.09f, 0.16f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // No ImGui platform backend is in use, so size and time are filled in by hand. The size is
    // already in drawable pixels, hence a framebuffer scale of 1. ImGui requires a positive time
    // step, and the lower limit covers Draw(0) for a failed player's last picture.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {float(pixelW_), float(pixelH_)};
    io.DisplayFramebufferScale = {1, 1};
    io.DeltaTime = std::max(dt, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The game's UI goes to the background list; the ad, the notices, the counter and the help go
    // to the foreground list. Within a list the later drawing lies on top, so the order of the
    // calls below is the order of the layers.
    UiPainter p(ImGui::GetBackgroundDrawList());
    ui_->Draw(p, &city_, time);
    if (kits::AdNetwork* net = kits::AdNetwork::Instance()) {
        UiPainter top(ImGui::GetForegroundDrawList());
        ads_->Draw(top, net->SimState(), time);
    }
    DrawNotices(time);
    if (desktop_->Prefs().showFps) DrawFps();
    if (help_) DrawHelp();
    ImGui::Render();
    glBindVertexArray(0); // the UI's own attribute set-up must not land in the scene's last vertex array
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // The picture has to be read before the swap, as the back buffer's content is undefined after
    // it. A plain screenshot run ends here; with a player, the player decides when to stop.
    if (pendingShot_) {
        SaveScreenshot(*pendingShot_, pixelW_, pixelH_);
        pendingShot_.reset();
        if (!player_ && shotStep_ == ShotStep::Done) quit_ = true;
    }
    SDL_GL_SwapWindow(window_);
    return drew3d;
}

void WindowApp::Pace(double frameStart) {
    // With vsync the swap waits for the display; without it (or below the display's rate) we wait ourselves.
    int target = engine_->App().TargetFrameRate();
    // With no target set the display's rate is used; a target is capped at 240.
    int fps = target > 0 ? std::min(target, 240) : refreshHz_;
    if (vsync_ && (target <= 0 || target >= refreshHz_)) return;
    double period = 1.0 / std::max(1, fps);
    double now = Seconds(SDL_GetPerformanceCounter());
    // Deadlines advance by whole periods, so small errors do not add up over many frames. When the
    // deadline is more than a period behind (after a stall) or ahead (after a change of rate), it
    // starts again from this frame; otherwise the loop would race to catch up or wait too long.
    if (nextDeadline_ < frameStart - period || nextDeadline_ > now + period) nextDeadline_ = frameStart;
    nextDeadline_ += period;
    double wait = nextDeadline_ - now;
    // SDL_Delay may sleep longer than asked, so it stops a millisecond short and the loop below
    // yields through the rest. A wait of 10.5 ms sleeps 9 and yields for the remaining 1.5.
    if (wait > 0.002) SDL_Delay(Uint32((wait - 0.001) * 1000));
    while (Seconds(SDL_GetPerformanceCounter()) < nextDeadline_)
        std::this_thread::yield();
}

void WindowApp::AdaptScale(double dt) {
    // Frames longer than half a second are stalls such as loading, and say nothing about how fast
    // the view draws.
    if (fixedScale_ || dt <= 0 || dt > 0.5) return;
    // Smoothed frame time against the display's period: draw the 3D view smaller when frames run long,
    // larger again when there is plenty of room.
    double period = 1.0 / std::max(30, refreshHz_);
    // Zero means no average yet, so the next frame sets it; after that each frame moves it by a
    // twentieth of the difference.
    frameAvg_ = frameAvg_ <= 0 ? dt : frameAvg_ + (dt - frameAvg_) * 0.05;
    scaleHold_ -= dt;
    if (scaleHold_ > 0) return;
    // At 60 Hz the period is 16.7 ms: an average above 22.5 ms takes an eighth off the scale, one
    // below about 9.2 ms adds an eighth, and nothing changes in between. The wide gap keeps the
    // size from swinging to and fro. After a change the average starts afresh, so frames drawn at
    // the old size do not decide the next one, and a larger view is held longer (4 s) than a
    // smaller one (1.5 s).
    if (frameAvg_ > period * 1.35 && renderScale_ > 0.5f) {
        renderScale_ = std::max(0.5f, renderScale_ - 0.125f);
        scaleHold_ = 1.5;
        frameAvg_ = 0;
    } else if (frameAvg_ < period * 0.55 && renderScale_ < 1.0f) {
        renderScale_ = std::min(1.0f, renderScale_ + 0.125f);
        scaleHold_ = 4.0;
        frameAvg_ = 0;
    }
}

void WindowApp::ReportRate(double now) {
    ++rateFrames_;
    // Zero stands for "not started". The figure covers at least ten seconds: 600 frames in 10 s
    // are logged as 60.0.
    if (rateSince_ == 0) rateSince_ = now;
    if (now - rateSince_ < 10) return;
    Log::Infof("Window: {:.1f} frames a second, 3D view at {:.0f}%, {} instances drawn",
               double(rateFrames_) / (now - rateSince_), renderScale_ * 100,
               scene_ ? scene_->DrawnInstances() : 0);
    rateFrames_ = 0;
    rateSince_ = now;
}

// Returns the exit code: 2 with no display, 1 when the window could not be opened, otherwise what
// Finish gives, which is 3 after a failed player.
int WindowApp::Run() {
    const WindowPlayerHook* hook = GetWindowPlayerHook();
    bool played = hook && hook->wanted();
    // Has to be settled before StartGame and before the first event, since both behave differently
    // in an automated run.
    automated_ = played || !opts_.screenshot.empty();
    switch (OpenWindow()) {
    case Open::NoDisplay:
        std::cerr
            << "cashvan: there is no display to open a window on; run `cashvan --headless` to watch the "
               "autopilot play, or `cashvan drive` for the automation protocol.\n";
        return 2;
    case Open::Failed:
        return 1;
    case Open::Ok:
        break;
    }
    StartGame();
    desktop_ = std::make_unique<DesktopView>(window_, !kOnPage);
    // Loads the stored settings, which ApplyQuality reads right after.
    desktop_->Start();
    ApplyQuality();
    if (played) {
        // The player reaches the window only through these callbacks. They hold `this`, so player_
        // must not outlive the app. A requested shot is only noted here; the next Draw takes it.
        WindowPlayerHost host;
        host.engine = engine_.get();
        host.canvasToWindow = [this](Vec2 c) { return CanvasToWindow(c); };
        host.requestShot = [this](const std::string& f) { pendingShot_ = f; };
        host.notices = [this]() -> const std::vector<WindowNotice>& { return notices_; };
        host.waiting = [this] { return waitingForPlayer_; };
        host.resize = [this](int w, int h) { SDL_SetWindowSize(window_, w, h); };
        host.windowSize = [this] {
            int w = 1, h = 1;
            SDL_GetWindowSize(window_, &w, &h);
            return Vec2{float(std::max(1, w)), float(std::max(1, h))};
        };
        host.windowFlags = [this] { return SDL_GetWindowFlags(window_); };
        host.windowId = SDL_GetWindowID(window_);
        player_ = hook->make(std::move(host));
    }
    // With no level given the picture is of whatever the start-up scene leads to, `after` seconds
    // from the start. With a level, ScreenshotRun sets shotAt_ anew.
    if (!opts_.screenshot.empty()) shotStep_ = opts_.level >= 0 ? ShotStep::LoadLevel : ShotStep::Play;
    // Pictures for tests and documents are drawn at full size; $CASHVAN_RENDER_SCALE fixes the size.
    if (const char* scale = std::getenv("CASHVAN_RENDER_SCALE"); scale && *scale) {
        // The lower limit of 0.25 goes below the 0.5 at which AdaptScale stops. Text that is no
        // number reads as 0 and so also gives 0.25.
        renderScale_ = Clamp(float(std::atof(scale)), 0.25f, 1.0f);
        fixedScale_ = true;
    } else if (automated_) {
        fixedScale_ = true;
    }
    if (const char* stats = std::getenv("CASHVAN_FRAME_STATS"); stats && *stats) {
        frameStatsPath_ = stats;
        frameStats_ = std::make_unique<FrameStats>();
    }
    // Taken last, so the time spent on loading does not count as part of the first frame.
    lastCounter_ = SDL_GetPerformanceCounter();
    startedAt_ = Seconds(lastCounter_);
    shotAt_ = startedAt_ + opts_.after;

#ifdef __EMSCRIPTEN__
    // The browser calls back once per display frame; Run returns at once and the page keeps the app.
    emscripten_set_main_loop_arg(
        [](void* app) {
            auto* self = static_cast<WindowApp*>(app);
            if (!self->Step()) {
                emscripten_cancel_main_loop();
                self->Finish();
            }
        },
        this, 0, 0);
    return 0;
#else
    while (Step()) {
    }
    return Finish();
#endif
}

// Plays one frame and returns false when the run is over, after which the caller must go on to
// Finish.
bool WindowApp::Step() {
    Uint64 counter = SDL_GetPerformanceCounter();
    double frameStart = Seconds(counter);
    // Under vsync at 60 Hz a frame of 15.9 ms is 0.954 of a refresh and is rounded to 16.67 ms,
    // while one of 20 ms is 1.2 and keeps its length.
    double dt = Seconds(counter - lastCounter_);
    lastCounter_ = counter;
    // A display-paced frame counts as exactly one refresh, so game motion keeps an even beat.
    if (vsync_ && std::fabs(dt * refreshHz_ - 1.0) < 0.12) dt = 1.0 / refreshHz_;
    AdaptScale(dt);

    if (player_) {
        // The player moves before Events is called, so SDL events it queues now are handled within
        // this same frame.
        WindowPlayer::State st = player_->Step(*engine_, frameStart);
        if (st == WindowPlayer::State::Failed) {
            std::cerr << "cashvan: " << player_->Error() << "\n";
            exitCode_ = 3;
            if (!player_->FailShot().empty()) {
                // The loop ends with this frame, so the picture of the failure is drawn at once,
                // with no time passing.
                pendingShot_ = player_->FailShot();
                Draw(0);
            }
            return false;
        }
        if (st == WindowPlayer::State::Finished) return false;
    }
    if (!opts_.screenshot.empty()) ScreenshotRun();
    // Whether the ad SDK covers the game decides where this frame's clicks go.
    bool covering = AdOverlay::Covering();
    if (covering != adCovering_)
        Log::Infof("Window: {}", covering ? "an ad covers the game" : "the ad is closed");
    if (covering && !adCovering_) {
        // Fingers and keys held at this moment would stay down for good, because Event drops their
        // releases while the ad is up.
        pointers_->ReleaseAll();
        controls_->ReleaseAll();
    }
    adCovering_ = covering;
    Events();
    // Leaves before the engine takes another frame.
    if (quit_) return false;

    // The press that took the game out of its pause presses nothing else.
    if (!background_ && !adCovering_ && !waitingForPlayer_ && !resumedThisFrame_)
        controls_->Update(float(dt));
    else
        controls_->Idle();
    // Cleared only after the controls had their turn, so exactly one frame of theirs is skipped.
    resumedThisFrame_ = false;

    // The two calls must enclose the engine's frame, since poses_ notes the state on both sides of
    // it. Draw takes the camera's pose from poses_.
    poses_.BeforeFrame(*engine_);
    engine_->Frame(dt);
    poses_.AfterFrame(*engine_);
    audio_->Update(*engine_);
    // Checked after the engine's frame, so a setting changed in the menu during it already applies
    // to the picture drawn below.
    if (desktop_->Update()) ApplyQuality();
    if (engine_->App().QuitRequested()) quit_ = true;
    if (int scene = engine_->ActiveSceneIndex(); scene != shownScene_) {
        shownScene_ = scene;
        Log::Infof("Window: scene {} on screen", scene);
    }

    // A window nobody can see is not drawn, but the engine still gets its frames. As the swap and
    // Pace are skipped too, the short sleep holds the loop to about 20 rounds a second. A quit
    // asked for in this frame is noticed by the next Step.
    if (minimised_) {
#ifndef __EMSCRIPTEN__
        SDL_Delay(50);
#endif
        return true;
    }
    double drawStart = Seconds(SDL_GetPerformanceCounter());
    bool drew3d = Draw(float(dt));
    double drawEnd = Seconds(SDL_GetPerformanceCounter());
    desktop_->CountFrame(drawEnd);
    if (frameStats_) frameStats_->FirstFrameShown();
    // Once the first frame is shown, while the start-up scene waits.
    if (!scene_ && !minimised_) Scene3d();
#ifndef __EMSCRIPTEN__
    Pace(frameStart); // the browser paces its frames itself
#endif
    ReportRate(frameStart);
    // Both figures are in milliseconds: the drawing with its swap, and the whole frame including
    // the wait in Pace. Frames without a 3D view are left out, as menus would make the numbers
    // look better.
    if (frameStats_ && drew3d)
        frameStats_->Add((drawEnd - drawStart) * 1000,
                         (Seconds(SDL_GetPerformanceCounter()) - frameStart) * 1000);
    return !quit_;
}

// Runs after the last Step while the window still exists, because Remember asks it for its size.
int WindowApp::Finish() {
    desktop_->Remember();
    if (frameStats_) frameStats_->Write(frameStatsPath_, pixelW_, pixelH_);
    return exitCode_;
}

} // namespace cv::window
