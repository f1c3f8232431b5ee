#pragma once
// Draws the engine's retained UI trees: every root canvas back to front, each tree in child order (later
// siblings over earlier ones, children over their parent), skipping what is inactive. Images paint their
// picture (or flat colour) tinted and filled as they say, buttons show their pressed picture while held,
// texts wrap in their rect, minimaps draw the city, and the more-games icons bounce while their animator's
// "IconsChanged" is up, and the keyboard's focus is ringed while it is in use. Layout is the engine's
// (Canvas::Layout); this only reads it.
#include "render/MinimapPainter.h"
#include "render/Sprites.h"
#include "render/TextPainter.h"
#include "render/UiPainter.h"

namespace cv {
class GameObject;
struct CityLayout;
} // namespace cv

namespace cv::render {

class UiRenderer {
  public:
    explicit UiRenderer(const TextPainter& text) : text_(text), sprites_(text), minimap_(text) {}
    void Draw(UiPainter& p, const CityLayout* city, float time);
    const Sprites& Pictures() const { return sprites_; }

    // An element's laid-out rect on screen.
    static Frame FrameOf(const GameObject& go, const UiSpace& space);

  private:
    void Walk(UiPainter& p, const GameObject& go, const UiSpace& space);
    void Graphic(UiPainter& p, const GameObject& go, const Frame& f);
    void FocusRing(UiPainter& p, const Frame& f);

    const TextPainter& text_;
    Sprites sprites_;
    MinimapPainter minimap_;
    const CityLayout* city_ = nullptr;
    float time_ = 0;
    const GameObject* focused_ = nullptr;
};

} // namespace cv::render
