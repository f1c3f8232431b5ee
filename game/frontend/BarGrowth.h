#pragma once
// The loading bar's look: its object's width (local scale x) grows smoothly toward the fill of the bar image
// that the level selection fills. A Filler beside it collapses the bar each time the loading screen is shown,
// so every loading starts from an empty bar.
#include "engine/core/Component.h"

namespace cv {

class Image;

class BarGrowth : public Behaviour {
  public:
    Image* source = nullptr; // the image whose fill amount the bar follows
    float rate = 6;          // per second: the share of the gap closed is 1 - e^(-rate * dt)

    void Update() override;
};

} // namespace cv
