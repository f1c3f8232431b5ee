#pragma once
// Marks a button that only closes or goes back (a dialog's close, Resume, "Later", a screen's back arrow),
// never one that answers a question or leaves a result behind. The builders attach it; the window's Back
// (Escape, a pad's B or Start, a phone's Back) presses the front-most marked button it can reach.
#include "engine/core/Component.h"

namespace cv {

class BackButton : public Component {};

} // namespace cv
