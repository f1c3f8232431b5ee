/*
 * Fills the engine's GameContent service from the JSON files of the content directory, with the
 * player's settings applied over the defaults. Get returns that service and runs Load first if it
 * holds no levels yet.
 */
#include "game/scenes/GameContent.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "game/scenes/content/ContentDir.h"

namespace cv {

GameContent& GameContent::Load(Engine& engine, const std::string& dataDir, const std::string& userSettings) {
    auto dir = content::ContentDir();
    GameContent& gc = engine.Service<GameContent>();
    gc.world = content::WorldContent::Load((dir / "world.json").string());
    // A file the player named must be there; the data directory's own is optional.
    using User = content::SettingsContent::UserFile;
    const bool named = !userSettings.empty();
    // A named file wins; otherwise a dataDir of "save" gives "save/settings.json", and with both
    // empty the path stays empty and optional.
    std::string user = named ? userSettings : dataDir.empty() ? std::string() : dataDir + "/settings.json";
    gc.settings = content::SettingsContent::Load((dir / "settings.json").string(), user,
                                                 named ? User::Required : User::Optional);
    gc.moreGames = content::MoreGamesContent::Load((dir / "moregames.json").string());
    gc.captions = content::CaptionsContent::Load((dir / "captions.json").string());
    gc.controls = content::ControlsContent::Load((dir / "controls.json").string());
    // Zero-padded to sixteen hex digits, so a hash of 255 becomes 00000000000000ff.
    gc.worldHash = fmt::format("{:016x}", gc.world.hash);
    gc.dataDir = dataDir;
    return gc;
}

GameContent& GameContent::Get() {
    Engine* e = Engine::Current();
    // An empty level list counts as not loaded. An engine must be current before this call.
    if (GameContent* gc = e->FindService<GameContent>(); gc && !gc->world.levels.empty()) return *gc;
    return Load(*e, e->Options().dataDir, "");
}

} // namespace cv
