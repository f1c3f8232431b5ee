#pragma once
// What sets a level apart from the others, as the world content says it: every script and reader asks here
// instead of knowing level numbers.
namespace cv {

struct LevelTraits {
    bool gunfight = false;        // the gang warning opens a shoot-out from the van
    int vehicle = 0;              // which of the two vans the level drives
    bool healthBarHidden = false; // the van's health bar stays hidden while driving
    bool rateUs = false;          // the rate-us screen follows the level's completion
    bool lastLevel = false;       // completing it completes the game
};

// The traits of level `level` of the loaded world content; a level the content does not have has none.
LevelTraits TraitsOfLevel(int level);

} // namespace cv
