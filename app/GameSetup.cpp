/*
 * Loads the content and settings into the engine first, because the store page prefixes set
 * afterwards are read from those loaded settings.
 */
#include "app/GameSetup.h"

#include "app/SaveNotice.h"
#include "game/scenes/GameContent.h"

namespace cv {

void SetUpGame(Engine& engine, const GameSetupOptions& opts) {
    const GameContent& content = GameContent::Load(engine, opts.dataDir, opts.settingsFile);
    const auto& links = content.settings.links;
    engine.App().SetStoreWebPages(links.storeWebAppPrefix, links.storeWebDeveloperPrefix);
    SaveNotice::Install(engine);
}

} // namespace cv
