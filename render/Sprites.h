#pragma once
// The game's pictures, drawn from their names with shapes: no image files. Buttons are glossy discs or
// rounded slabs with a white glyph, touch controls are see-through dark discs, bars are rounded tracks and
// fills, backdrops are painted city skylines. A name ending in "_pressed" is its base picture pressed in;
// a name it does not know becomes a tile with a short caption made from the name.
#include <string>

#include "engine/ui/Color.h"
#include "render/TextPainter.h"
#include "render/UiPainter.h"

namespace cv::render {

struct SpriteLook {
    Color tint = Color::White();
    bool pressed = false;
    bool disabled = false;
    bool captioned = false; // a text child is drawn over it: leave the middle to that
    float time = 0;         // seconds, for the few animated pictures
};

class Sprites {
  public:
    explicit Sprites(const TextPainter& text) : text_(text) {}
    void Paint(UiPainter& p, const Frame& f, const std::string& name, const SpriteLook& look) const;
    // A glyph by its short name ("play", "close", "home", ...) centred at a local point; false when unknown.
    bool Glyph(UiPainter& p, const Frame& f, const std::string& glyph, float cx, float cy, float size,
               ImU32 colour) const;

  private:
    void Backdrop(UiPainter& p, const Frame& f, const std::string& name, float time) const;
    void RoundButton(UiPainter& p, const Frame& f, const Color& base, bool pressed) const;
    void SlabButton(UiPainter& p, const Frame& f, const Color& base, bool pressed) const;
    void TouchDisc(UiPainter& p, const Frame& f, bool pressed) const;
    void Wheel(UiPainter& p, const Frame& f, const Color& tint) const;
    void Pedal(UiPainter& p, const Frame& f, bool gas, bool pressed) const;
    void AppIcon(UiPainter& p, const Frame& f, const std::string& kind, bool pressed) const;
    void Unknown(UiPainter& p, const Frame& f, const std::string& name, const Color& tint) const;

    const TextPainter& text_;
};

} // namespace cv::render
