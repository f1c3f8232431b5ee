#pragma once
// The minimap in its UI rect: the city's roads, blocks and buildings from its layout, turned and scaled as
// the Minimap maps the world, the spot markers it lists (clamped to the edge when far), north, and the van.
#include "engine/draw/CityLayout.h"
#include "kits/minimap/Minimap.h"
#include "render/TextPainter.h"
#include "render/UiPainter.h"

namespace cv::render {

class MinimapPainter {
  public:
    explicit MinimapPainter(const TextPainter& text) : text_(text) {}
    void Draw(UiPainter& p, const Frame& f, const Minimap& map, const CityLayout* city, float time) const;

  private:
    const TextPainter& text_;
};

} // namespace cv::render
