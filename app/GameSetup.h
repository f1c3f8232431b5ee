#pragma once
// Wires the game into an engine: content, settings and the services every mode shares.
#include <string>

#include "engine/core/Engine.h"

namespace cv {

struct GameSetupOptions {
    std::string dataDir;
    std::string settingsFile; // a user settings file over the defaults; empty: the data directory's, if any
    bool virtualClock = true;
};

// Throws std::runtime_error with one clear sentence when the content or settings cannot be used.
void SetUpGame(Engine& engine, const GameSetupOptions& opts);

} // namespace cv
