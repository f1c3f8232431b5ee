#pragma once
// The root of a UI tree: a screen-wide canvas in reference pixels (engine/input/Screen.h), scaled to the
// screen. Its children are ordinary scene objects with RectTransforms and UI components; drawing and
// hit-testing go through them in child order, later siblings on top. Several canvases stack by sortingOrder
// (higher on top), then by creation.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

class GameObject;

class Canvas : public UiBehaviour {
  public:
    int sortingOrder = 0;

    // Lays the tree out: the canvas covers the screen and every active RectTransform below writes its place.
    void Layout();
    // Layout runs last in every frame's late tick, so the renderer reads settled positions.
    void LateUpdate() override { Layout(); }
    void OnEnable() override;
    void OnDisable() override;

    // Enabled canvases on active objects, with no canvas above them, back to front.
    static std::vector<Canvas*> Roots();
    static void LayoutAll();
    static bool IsRootCanvas(const GameObject& go);
    static Canvas* RootOf(const GameObject* go);

  private:
    void Layout(bool includeInactive);
    static void LayoutChildren(GameObject& parent, Vec2 parentSize, Vec2 parentPivot, bool includeInactive);
};

} // namespace cv
