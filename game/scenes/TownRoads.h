#pragma once
// The town's roads from the world content as the route planner reads them, for the players that drive by
// the map (the headless autopilot and the window's scripted player).
#include "kits/autopilot/RoadRouter.h"

namespace cv {

// Crossings are the square pieces where roads meet (or pieces without lanes).
RoadRouter TownRoads();

} // namespace cv
