#pragma once
// An on-screen hold button of the touch input kit: while any finger holds it, the named virtual button is
// held and, when axisName is set, that axis is held at axisValue (the left and right arrows of the virtual
// "Horizontal" axis pass -1 and 1). Releasing it, or hiding it while held, lets both go.
#include <string>
#include <vector>

#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

class TouchButton : public UiBehaviour, public PointerHandler {
  public:
    std::string buttonName;
    std::string axisName;
    float axisValue = 1;

    bool IsHeld() const { return !pointers_.empty(); }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

  private:
    void Feed(bool held);
    std::vector<int> pointers_;
};

} // namespace cv
