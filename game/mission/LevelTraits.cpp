/*
 * Derives a level's traits from the loaded world content, using the level number as index into its
 * list.
 */
#include "game/mission/LevelTraits.h"

#include "game/scenes/GameContent.h"

namespace cv {

LevelTraits TraitsOfLevel(int level) {
    const auto& levels = GameContent::Get().world.levels;
    if (level < 0 || level >= int(levels.size())) return {};
    const content::Level& l = levels[std::size_t(level)];
    // With 11 levels, only index 10 is the last.
    return {l.gunfight, l.vehicle, l.healthBarHidden, l.rateUs, level == int(levels.size()) - 1};
}

} // namespace cv
