#pragma once
// A picture (by name, from content) tinted by the colour; with no picture it is a flat colour panel.
// A filled image shows only the fillAmount part of itself, horizontally or radially: bars and gauges.
#include <string>

#include "engine/ui/Graphic.h"

namespace cv {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    std::string sprite; // picture name; empty draws the colour alone
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0; // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, clockwise
    bool fillClockwise = true; // radial fills only

    float FillAmount() const { return fill_; }
    // Clamped to 0..1 (a non-number reads as 0).
    void SetFillAmount(float v);

  private:
    float fill_ = 1;
};

} // namespace cv
