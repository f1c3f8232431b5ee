/*
 * Finds the folder that holds the game's content. The environment variable wins; otherwise the
 * path of the running program yields a fixed list of candidate folders, and the first that
 * contains the world file is returned. The same list is walked again to word the error when no
 * candidate fits.
 */
#include "game/scenes/content/ContentDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace cv::content {

namespace {
// A folder only counts when it holds the world file, so a stray "content" folder is not taken.
bool HoldsContent(const std::filesystem::path& dir) {
    // With the error code, a folder that cannot be examined counts as not holding the content
    // instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "world.json", ec);
}

std::filesystem::path RunningProgram() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}
} // namespace

std::vector<std::filesystem::path> ContentPlacesFor(const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> places;
    // An unknown program path yields no candidates, which ContentDir later reports as "nowhere".
    if (executable.empty()) return places;
    // For /usr/bin/game the candidates are /usr/share/cashvan, /usr/content and /content.
    const std::filesystem::path bin = executable.parent_path();
    for (const char* up : {"../share/cashvan", "../content", "../../content"})
        places.push_back((bin / up).lexically_normal());
    return places;
}

std::filesystem::path ContentDirFor(const std::filesystem::path& executable) {
    for (const auto& dir : ContentPlacesFor(executable))
        if (HoldsContent(dir)) return dir;
    return {};
}

std::filesystem::path ContentDir() {
    // Taken as it stands, without looking for world.json in it; an empty value counts as unset.
    if (const char* env = std::getenv("CASHVAN_CONTENT_DIR"); env && *env) return env;
    const std::filesystem::path self = RunningProgram();
    if (std::filesystem::path dir = ContentDirFor(self); !dir.empty()) return dir;
    std::string looked;
    for (const auto& dir : ContentPlacesFor(self))
        looked += (looked.empty() ? "" : ", ") + dir.string();
    if (looked.empty()) looked = "nowhere (the program's own path is unknown)";
    throw std::runtime_error("cannot find the game's content (world.json): looked in " + looked +
                             "; set CASHVAN_CONTENT_DIR to the folder that holds it");
}

} // namespace cv::content
