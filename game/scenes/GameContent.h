#pragma once
// The content and settings one run of the game uses, loaded once at launch and shared by every scene builder
// and script that needs a setting (ad ids, addresses, captions).
#include <string>

#include "game/scenes/content/CaptionsContent.h"
#include "game/scenes/content/ControlsContent.h"
#include "game/scenes/content/MoreGamesContent.h"
#include "game/scenes/content/SettingsContent.h"
#include "game/scenes/content/WorldContent.h"

namespace cv {

class Engine;

struct GameContent {
    content::WorldContent world;
    content::SettingsContent settings;
    content::MoreGamesContent moreGames;
    content::CaptionsContent captions;
    content::ControlsContent controls;
    std::string worldHash; // for the navigation mesh cache
    std::string dataDir;

    // Loads content/ (and the user settings file over the defaults) into the engine's service.
    // Throws ContentError naming the file, JSON pointer and reason.
    static GameContent& Load(Engine& engine, const std::string& dataDir, const std::string& userSettings);
    // The current engine's content; loads the defaults on first use (a scene built on its own in a test).
    static GameContent& Get();
};

} // namespace cv
