#include "app/window/WindowPlayer.h"

#include <optional>

namespace cv::window {
namespace {

// In a function: the hook is installed from another file's static initialiser.
std::optional<WindowPlayerHook>& Hook() {
    static std::optional<WindowPlayerHook> hook;
    return hook;
}

} // namespace

void SetWindowPlayerHook(WindowPlayerHook hook) {
    Hook() = std::move(hook);
}

const WindowPlayerHook* GetWindowPlayerHook() {
    return Hook() ? &*Hook() : nullptr;
}

} // namespace cv::window
