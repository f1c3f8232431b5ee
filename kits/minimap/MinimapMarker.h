#pragma once
// A spot on the minimap (a parking spot, a target). Listed while its object is active, the component enabled
// and the marker not hidden; Hide() survives the object being hidden and shown again.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class MinimapMarker : public Behaviour {
  public:
    MinimapMarker() = default;
    ~MinimapMarker() override;

    std::string icon = "marker";
    Vec3 colour{1, 1, 1};

    void Hide() { visible_ = false; }
    void Show() { visible_ = true; }
    bool Visible() const { return visible_; }
    // Visible, and its object active with the component enabled: what the map draws.
    bool Shown() const { return visible_ && listed_ && IsActiveAndEnabled(); }

    // Markers whose object is active and component enabled (hidden ones included), in the order they were
    // enabled.
    static const std::vector<MinimapMarker*>& Active();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void Unlist();
    bool visible_ = true;
    bool listed_ = false;
};

} // namespace cv
