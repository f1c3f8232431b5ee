#include "engine/core/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cerrno>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
// A page starts no processes: the address opens in a new tab, cut off from this page.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    if (typeof window === 'undefined' || !window.open) return 0;
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
});
// clang-format on
#else
extern char** environ;
#endif

namespace cv {

bool Application::IsAllowedUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) scheme += char(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    if (url.size() <= colon + 1) return false;
    for (unsigned char ch : url)
        if (ch < 0x20 || ch == 0x7f) return false;
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Error("Refused to open an address that is not http, https or market: " + url);
        return false;
    }
    opened_.push_back(url);
#ifdef __EMSCRIPTEN__
    if (launchOpener_ && !OpenInNewTab(url.c_str())) Log::Error("Could not open a new tab for " + url);
#else
    if (launchOpener_) {
        // No shell: the opener gets the address as its one argument.
        std::string prog = "xdg-open";
        char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Nothing of the game's but the standard streams reaches the opener, whatever a library left open.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            Log::Error("Could not start the platform opener for " + url);
        } else {
            // The opener may run for a while (it can be the browser itself): a thread of its own waits for
            // it, so that it never stays behind as a zombie.
            std::thread([pid] {
                while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
#endif
    return true;
}

std::vector<std::string> Application::TakeOpenedUrls() {
    std::vector<std::string> out;
    out.swap(opened_);
    return out;
}

double Application::UtcNow() const {
    Engine* e = Engine::Current();
    return utcBase_ + (e ? e->Clock().unscaledTime : 0.0);
}

Application* Application::Current() {
    Engine* e = Engine::Current();
    return e ? &e->App() : nullptr;
}

} // namespace cv
