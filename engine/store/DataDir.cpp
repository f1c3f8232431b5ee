#include "engine/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace cv {

namespace {

const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

} // namespace

std::filesystem::path DefaultDataDir() {
    if (const char* dir = NonEmptyEnv("CASHVAN_DATA_DIR")) return dir;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "cashvan";
    const char* home = NonEmptyEnv("HOME");
    if (!home) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (home) return std::filesystem::path(home) / ".local" / "share" / "cashvan";
    return std::filesystem::path("cashvan-data");
}

} // namespace cv
