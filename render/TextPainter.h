#pragma once
// Text on the UI: DejaVu Sans Bold or fontconfig's nearest match, else ImGui's own; wrapped to its rect,
// aligned as the label asks, shrunk to fit when it would overflow, with a soft shadow under light text.
#include <string>

#include <imgui.h>

#include "engine/ui/Text.h"
#include "render/UiPainter.h"

namespace cv::render {

class TextPainter {
  public:
    // Adds the fonts to ImGui's atlas; call before the renderer backend builds its textures.
    void LoadFonts();
    // Text inside the axis-aligned bounds of `f`; sizePx in drawable pixels.
    void Draw(UiPainter& p, const Frame& f, const std::string& text, float sizePx, ImU32 colour,
              TextAnchor align, bool shadow = true) const;
    // One line centred on a point.
    void Centred(UiPainter& p, ImVec2 centre, const std::string& text, float sizePx, ImU32 colour,
                 bool shadow = true) const;
    ImVec2 Measure(const std::string& text, float sizePx) const;

  private:
    ImFont* Pick(float sizePx) const;
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
};

} // namespace cv::render
