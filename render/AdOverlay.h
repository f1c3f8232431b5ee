#pragma once
// What the ad network SDK itself puts on the screen, drawn over the game as a phone's SDK would: a test ad
// covering everything while a full-screen ad shows (its kind, a countdown for rewarded ones, a close control
// that closes it in the SDK) and the loaded banners at their positions.
#include <string>
#include <vector>

#include "render/TextPainter.h"
#include "render/UiPainter.h"

namespace kits {
struct AdSimState;
}

namespace cv::render {

class AdOverlay {
  public:
    explicit AdOverlay(const TextPainter& text) : text_(text) {}
    void Draw(UiPainter& p, const kits::AdSimState& state, float time) const;
    // Whether a full-screen ad is up.
    static bool Covering();
    // The close control's centre in reference pixels (origin bottom left).
    static Vec2 ClosePoint();
    // Whether a press at a reference point lands on the close control.
    static bool HitsClose(Vec2 point);
    // Closes the ad on screen through the SDK, as its close control does.
    static void Close();
    // Where the loaded banners lie: reference pixels, origin bottom left.
    struct Box {
        Vec2 min, max;
        std::string size; // the SDK's size name ("adaptive", "banner")
    };
    static std::vector<Box> Banners(const kits::AdSimState& state);

  private:
    const TextPainter& text_;
};

} // namespace cv::render
