#include "app/window/DesktopView.h"

#include "engine/core/Log.h"

namespace cv::window {

DesktopView::DesktopView(SDL_Window* window, bool resizable) : window_(window), resizable_(resizable) {}

bool DesktopView::IsFullScreen() const {
    // The window's own flags, not a copy: the window manager may have left full screen by itself.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopView::Start() {
    revision_ = DesktopPrefs::Revision();
    prefs_ = DesktopPrefs::Load();
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (!resizable_) return;
    if (prefs_.windowWidth > 0) {
        SDL_SetWindowSize(window_, prefs_.windowWidth, prefs_.windowHeight);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        Log::Infof("Window: {}x{} as last time", windowedW_, windowedH_);
    }
    if (prefs_.fullScreen) ApplyFullScreen(true);
}

void DesktopView::ApplyFullScreen(bool on) {
    if (on == IsFullScreen()) return;
    if (on) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager to put it back, the window would keep the screen's size.
    if (!on && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    Log::Infof("Window: {}", on ? "full screen" : "in a window");
}

bool DesktopView::Update() {
    if (DesktopPrefs::Revision() == revision_) return false;
    revision_ = DesktopPrefs::Revision();
    const DesktopPrefs was = prefs_;
    prefs_ = DesktopPrefs::Load();
    if (prefs_.fullScreen != was.fullScreen) ApplyFullScreen(prefs_.fullScreen);
    return prefs_.quality != was.quality;
}

void DesktopView::ToggleFullScreen() {
    const bool on = !IsFullScreen();
    DesktopPrefs::SaveFullScreen(on);
    Update();
    ApplyFullScreen(on); // also when the stored choice was already this (the window manager left it)
}

void DesktopView::Remember() {
    if (!resizable_) return;
    int w = windowedW_, h = windowedH_;
    if (!IsFullScreen()) SDL_GetWindowSize(window_, &w, &h);
    if (w == prefs_.windowWidth && h == prefs_.windowHeight) return;
    DesktopPrefs::SaveWindowSize(w, h);
}

void DesktopView::CountFrame(double now) {
    if (countSince_ < 0) countSince_ = now;
    ++counted_;
    if (now - countSince_ < 0.5) return;
    fps_ = double(counted_) / (now - countSince_);
    counted_ = 0;
    countSince_ = now;
}

} // namespace cv::window
