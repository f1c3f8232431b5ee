#pragma once
// The world content's static city as the engine-level layout the renderer and the minimap draw from.
#include "engine/draw/CityLayout.h"
#include "game/scenes/content/WorldContent.h"

namespace cv::gameplay {

class CityPlan {
  public:
    static CityLayout Of(const content::WorldContent& world);
};

} // namespace cv::gameplay
