/*
 * Chooses the folders for data, state and cache from the environment, and brings files left in the
 * data folder to their places. One set of places can be adopted for the process; it sits behind a
 * mutex, and later lookups by data folder return it when the folder matches. Adoption therefore
 * has to come before those lookups, which otherwise fall back to a single folder. The move acts
 * only where state or cache differs from data, and hands its messages back to the caller.
 */
#include "engine/store/DataPlaces.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace cv {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so callers fall through to their next choice.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::optional<fs::path> Home() {
    const char* home = NonEmptyEnv("HOME");
    if (!home) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (!home) return std::nullopt;
    return fs::path(home);
}

// With XDG_STATE_HOME=/var/s the result is /var/s/cashvan; a relative value such as "s" is ignored
// and the folder under home is used.
fs::path XdgFolder(const char* variable, const fs::path& home, const char* underHome) {
    if (const char* xdg = NonEmptyEnv(variable); xdg && xdg[0] == '/') return fs::path(xdg) / "cashvan";
    return home / underHome / "cashvan";
}

std::mutex gAdoptedMutex;
std::optional<DataPlaces> gAdopted;

// The file system's answer sees through symbolic links but needs existing paths. Otherwise the
// text decides: the added empty part ends both in a slash, so /d/x, /d/x/ and /d/./x compare
// equal.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

// A rename where it can be one; across file systems (a state folder on another disk) a copy, then the old
// one goes.
bool Move(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directories(to.parent_path(), ec);
    if (ec) return false;
    fs::rename(from, to, ec);
    if (ec.value() != EXDEV) return !ec;
    ec.clear();
    // The source is removed only after the whole copy succeeded, so a failed copy leaves it in
    // place.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::remove_all(from, ec);
    return !ec;
}

} // namespace

DataPlaces DataPlaces::Xdg() {
    const std::optional<fs::path> home = Home();
    // Without a home there is nowhere of the player's: one folder where the game is started.
    if (!home) return OneFolder("cashvan-data");
    return {XdgFolder("XDG_DATA_HOME", *home, ".local/share"),
            XdgFolder("XDG_STATE_HOME", *home, ".local/state"), XdgFolder("XDG_CACHE_HOME", *home, ".cache")};
}

DataPlaces DataPlaces::Default() {
    if (const char* dir = NonEmptyEnv("CASHVAN_DATA_DIR")) return OneFolder(dir);
    return Xdg();
}

// Passing nullopt clears the adopted set.
void DataPlaces::Adopt(const std::optional<DataPlaces>& places) {
    std::lock_guard lock(gAdoptedMutex);
    gAdopted = places;
}

DataPlaces DataPlaces::For(const std::string& dataDir) {
    std::lock_guard lock(gAdoptedMutex);
    // Returned by value, so the copy is made while the lock is held.
    if (gAdopted && SameFolder(gAdopted->data, dataDir)) return *gAdopted;
    return OneFolder(dataDir);
}

// The log and the cache are handled independently: a failure is reported as a line and does not
// stop the other. Once both have moved, another call finds nothing to do.
std::vector<LogLine> DataPlaces::MoveOldFiles() const {
    std::vector<LogLine> said;
    auto info = [&](std::string text) { said.push_back({false, std::move(text)}); };
    auto error = [&](std::string text) { said.push_back({true, std::move(text)}); };
    std::error_code ec;
    if (!SameFolder(state, data)) {
        // Beside this run's log, which starts afresh: the older version's last log is kept to be read.
        const fs::path old = data / LogFile().filename();
        const fs::path kept = state / "cashvan.log.old";
        if (fs::is_regular_file(fs::symlink_status(old, ec))) {
            if (Move(old, kept, ec))
                info("Moved the log of an older version from " + old.string() + " to " + kept.string());
            else
                error("Could not move the old log " + old.string() + " to " + kept.string() + ": " +
                      ec.message());
        }
    }
    if (!SameFolder(cache, data)) {
        const fs::path old = data / NavMeshCache().filename();
        // The entry itself is examined, so a symbolic link to a directory is left alone.
        if (fs::is_directory(fs::symlink_status(old, ec))) {
            if (fs::exists(NavMeshCache(), ec)) {
                // Both exist only if an older version ran after this one: the newer cache stays.
                fs::remove_all(old, ec);
                if (ec)
                    error("Could not remove the old navigation mesh cache " + old.string() + ": " +
                          ec.message());
                else
                    info("Removed the old navigation mesh cache " + old.string() + ": " +
                         NavMeshCache().string() + " is in use");
            } else if (Move(old, NavMeshCache(), ec)) {
                info("Moved the navigation mesh cache of an older version from " + old.string() + " to " +
                     NavMeshCache().string());
            } else {
                error("Could not move the old navigation mesh cache " + old.string() + " to " +
                      NavMeshCache().string() + ": " + ec.message());
            }
        }
    }
    return said;
}

} // namespace cv
