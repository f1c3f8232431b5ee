#pragma once
// The display the game draws on. UI layout, pointer positions and camera screen points are all in reference
// pixels: a 1280 x 720 canvas with its origin at the bottom left, scaled to fit the real screen. Headless
// runs keep the screen at the reference size, so reference pixels and screen pixels are the same there.
#include "engine/core/Math.h"

namespace cv {

class Screen {
  public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;
    // 0 scales by width, 1 by height; in between blends the two (logarithmically), like a phone canvas does.
    static constexpr float kMatchWidthOrHeight = 0.5f;

    // Size of the real screen in pixels (the window's drawable size); 1280 x 720 until the window says
    // otherwise. Kept per engine, so each test starts from the reference size.
    static Vec2 PixelSize();
    static void SetPixelSize(float width, float height);
    static float Aspect();

    // Screen pixels per reference pixel.
    static float ScaleFactor();
    // Size of the canvas in reference pixels: 1280 x 720 on a 16:9 screen, wider or taller on other shapes.
    static Vec2 CanvasSize();
    // A window position (pixels, origin top left, y down) to reference pixels (origin bottom left, y up).
    static Vec2 WindowPixelToCanvas(float px, float py);
    // Reference pixels to viewport coordinates (0..1 across the screen).
    static Vec2 CanvasToViewport(Vec2 p);
};

} // namespace cv
