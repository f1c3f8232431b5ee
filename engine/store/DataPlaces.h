#pragma once
// Where one run keeps its files: saved values and the player's settings (data), the log (state), and what
// it can make again (cache). The player's own game spreads them over the XDG base folders; a data directory
// named by --data-dir or $CASHVAN_DATA_DIR, or a throw-away one, holds all three, so that a test or a
// driver session leaves nothing anywhere else.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace cv {

struct DataPlaces {
    std::filesystem::path data, state, cache;

    static DataPlaces OneFolder(const std::filesystem::path& dir) { return {dir, dir, dir}; }
    // $XDG_DATA_HOME, $XDG_STATE_HOME and $XDG_CACHE_HOME (a relative one is ignored, as the XDG rules say),
    // else ~/.local/share, ~/.local/state and ~/.cache; each with a cashvan folder.
    static DataPlaces Xdg();
    // The player's own game: one folder $CASHVAN_DATA_DIR when it is set, else Xdg().
    static DataPlaces Default();

    // Makes `places` what For() answers for its data folder: the launcher's choice for the player's own
    // game. nullopt forgets it.
    static void Adopt(const std::optional<DataPlaces>& places);
    // The places of a run on `dataDir`: the adopted ones when it is their data folder, else that one folder.
    static DataPlaces For(const std::string& dataDir);

    std::filesystem::path LogFile() const { return state / "cashvan.log"; }
    std::filesystem::path NavMeshCache() const { return cache / "navmesh"; }

    // Older builds kept the log and the navigation mesh cache beside the saves: moves what is still there to
    // the state and cache folders. A line for the log for each thing moved, or an error line saying why not.
    std::vector<LogLine> MoveOldFiles() const;
};

} // namespace cv
