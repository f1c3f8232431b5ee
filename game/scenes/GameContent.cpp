#include "game/scenes/GameContent.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "game/scenes/content/ContentDir.h"
#include "game/scenes/content/ContentHash.h"

namespace cv {

GameContent& GameContent::Load(Engine& engine, const std::string& dataDir, const std::string& userSettings) {
    auto dir = content::ContentDir();
    GameContent& gc = engine.Service<GameContent>();
    gc.world = content::WorldContent::Load((dir / "world.json").string());
    std::string user = userSettings;
    if (user.empty() && !dataDir.empty())
        user = dataDir + "/settings.json"; // optional; a missing file is fine
    gc.settings = content::SettingsContent::Load((dir / "settings.json").string(), user);
    gc.moreGames = content::MoreGamesContent::Load((dir / "moregames.json").string());
    gc.captions = content::CaptionsContent::Load((dir / "captions.json").string());
    std::ifstream in(dir / "world.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    gc.worldHash = fmt::format("{:016x}", content::Fnv1a64(ss.str()));
    gc.dataDir = dataDir;
    return gc;
}

GameContent& GameContent::Get() {
    Engine* e = Engine::Current();
    if (GameContent* gc = e->FindService<GameContent>(); gc && !gc->world.levels.empty()) return *gc;
    return Load(*e, e->Options().dataDir, "");
}

} // namespace cv
