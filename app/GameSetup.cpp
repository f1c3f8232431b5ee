#include "app/GameSetup.h"

#include "game/scenes/GameContent.h"

namespace cv {

void SetUpGame(Engine& engine, const GameSetupOptions& opts) {
    GameContent::Load(engine, opts.dataDir, opts.settingsFile);
}

} // namespace cv
