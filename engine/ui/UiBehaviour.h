#pragma once
// Base of the engine's UI components: when one is destroyed, the event system lets go of its object
// (selection, presses) at once.
#include "engine/core/Component.h"

namespace cv {

class UiBehaviour : public Component {
  public:
    void OnDestroy() override;
};

} // namespace cv
