#include "app/GameSetup.h"

#include "app/SaveNotice.h"
#include "game/scenes/GameContent.h"

namespace cv {

void SetUpGame(Engine& engine, const GameSetupOptions& opts) {
    GameContent::Load(engine, opts.dataDir, opts.settingsFile);
    SaveNotice::Install(engine);
}

} // namespace cv
