#pragma once
// Put on a screen: asks for the top banner each time the screen is shown.
#include "engine/core/Component.h"

namespace cv {

class Banner : public Behaviour {
  public:
    bool isBanner = false;

    void OnEnable() override;
};

} // namespace cv
