#pragma once
// A text label: its text, size, colour and alignment inside its rect.
#include <string>

#include "engine/ui/Graphic.h"

namespace cv {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { color = Color::Black(); }
    std::string text;
    int fontSize = 24; // reference pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font; // font name from content; empty: the default font
};

} // namespace cv
