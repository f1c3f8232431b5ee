#include "engine/core/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cerrno>
#include <string_view>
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

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Lower(std::string_view s) {
    std::string out;
    for (unsigned char ch : s)
        out += char(std::tolower(ch));
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// The value of `key` in a query ("id=a.b&hl=en"), up to the next parameter or fragment.
std::string QueryValue(const std::string& params, const std::string& key) {
    size_t at = 0;
    while (at <= params.size()) {
        size_t end = params.find_first_of("&#", at);
        if (end == std::string::npos) end = params.size();
        std::string_view pair(params.data() + at, end - at);
        if (pair.starts_with(key + "=")) return std::string(pair.substr(key.size() + 1));
        if (end >= params.size() || params[end] == '#') break;
        at = end + 1;
    }
    return {};
}

// A value as it may stand in a web address's query: what is escaped already (%xx, + for a blank) stays.
std::string ForWebQuery(const std::string& value) {
    std::string out;
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '%' || ch == '+') {
            out += char(ch);
        } else {
            out += '%';
            out += kHexDigits[ch >> 4];
            out += kHexDigits[ch & 15];
        }
    }
    return out;
}

// A refused address as the log may show it: it comes from content or a user's settings file, so a control
// character (a forged log line) is written as \xNN, and a very long one is cut.
std::string SafeForLog(const std::string& url) {
    constexpr size_t kMax = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kMax; ++i) {
        const unsigned char ch = url[i];
        if (ch < 0x20 || ch == 0x7f || ch == '\\') {
            out += "\\x";
            out += kHexDigits[ch >> 4];
            out += kHexDigits[ch & 15];
        } else {
            out += char(ch);
        }
    }
    if (url.size() > kMax) out += "... (" + std::to_string(url.size()) + " bytes)";
    return out;
}

} // namespace

bool Application::IsAllowedUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
        scheme += char(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    if (url.size() <= colon + 1) return false;
    for (unsigned char ch : url)
        if (ch < 0x20 || ch == 0x7f) return false;
    return true;
}

void Application::SetStoreWebPages(std::string appPrefix, std::string developerPrefix) {
    storeWebAppPrefix_ = std::move(appPrefix);
    storeWebDeveloperPrefix_ = std::move(developerPrefix);
}

std::string Application::PlatformAddress(const std::string& url) const {
    if (!StartsWithNoCase(url, "market:")) return url;
    std::string rest = url.substr(7);
    if (rest.starts_with("//")) rest.erase(0, 2);
    const size_t query = rest.find('?');
    if (query == std::string::npos) return {};
    const std::string what = Lower(rest.substr(0, query));
    const std::string params = rest.substr(query + 1);
    if (what == "details") {
        std::string id = QueryValue(params, "id");
        if (id.empty() || storeWebAppPrefix_.empty()) return {};
        return storeWebAppPrefix_ + ForWebQuery(id);
    }
    if (what == "search") {
        std::string q = QueryValue(params, "q");
        for (const char* pub : {"pub:", "pub%3a"})
            if (StartsWithNoCase(q, pub)) {
                std::string developer = q.substr(std::string_view(pub).size());
                if (developer.empty() || storeWebDeveloperPrefix_.empty()) return {};
                return storeWebDeveloperPrefix_ + ForWebQuery(developer);
            }
    }
    return {};
}

bool Application::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Error("Refused to open an address that is not http, https or market: " + SafeForLog(url));
        return false;
    }
    opened_.push_back(url);
    if (!launchOpener_) return true;
    const std::string page = PlatformAddress(url);
    if (page.empty()) {
        Log::Error("No page of the store's web site for " + url + ": nothing opened");
        return true;
    }
#ifdef __EMSCRIPTEN__
    if (!OpenInNewTab(page.c_str())) Log::Error("Could not open a new tab for " + page);
#else
    {
        // No shell: the opener gets the address as its one argument.
        std::string prog = "xdg-open";
        char* argv[] = {prog.data(), const_cast<char*>(page.c_str()), nullptr};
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
            Log::Error("Could not start the platform opener for " + page);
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
