#pragma once
// Something the UI draws: it has a colour and, unless raycastTarget is off, it catches pointer presses over
// its rect, so it blocks whatever lies below it.
#include "engine/ui/Color.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

class Graphic : public UiBehaviour {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
};

} // namespace cv
