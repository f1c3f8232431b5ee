#pragma once
// The static city as the 3D view draws it, built once from its layout: grass, asphalt with lane
// markings and zebra crossings, kerbed pavements with trees and street lamps, buildings with windows and
// roof details, and low hills on the horizon. Decoration only: none of it collides.
#include "engine/draw/CityLayout.h"
#include "render/DrawLists.h"

namespace cv::render {

class CityDecor {
  public:
    static void Build(const CityLayout& city, DrawLists& out);
};

} // namespace cv::render
