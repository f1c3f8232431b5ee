#pragma once
#include "game/scenes/content/WorldContent.h"

namespace cv::content {

// The placement rules the levels rely on, checked on a freshly read world: parking spots on roads,
// errand and return spots on pavement, nothing a stage needs inside a building or a gang zone, a clear
// straight ahead of the spawn point, traffic on the roads with stop zones ahead of the cars, and the
// tagged children every vehicle must carry. The first broken rule throws a ContentError.
class WorldRules {
  public:
    static constexpr float kSpawnStraight = 25.0f; // metres of clear road ahead of the spawn point
    static constexpr float kSpawnHalfWidth = 1.3f; // half the width of the corridor the van needs

    static void Check(const WorldContent& world);
};

} // namespace cv::content
