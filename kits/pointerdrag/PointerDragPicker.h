#pragma once
// The "pointer drag on its own collider" hook of a scene: a press of the primary pointer where no UI is casts
// a ray from the scene's active camera through the pointer, and the object of the collider it meets gets
// OnPointerDrag on its active and enabled components every following frame while the press lasts. The UI
// event system keeps the press and calls the hook; this system is what picks the object. Add it to a scene
// that uses the hook (Install); scenes without it pick nothing.
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace cv {

class GameObject;

class PointerDragPicker : public SceneSystem {
  public:
    // Adds the system to the scene and hands the event system its picker (idempotent).
    static PointerDragPicker& Install(Scene& scene);

    // The object under a screen point (reference pixels), seen through the active scene's active camera; null
    // when the scene has no picker, no camera, or the ray meets no solid collider.
    static GameObject* Pick(Vec2 screenPoint);
};

} // namespace cv
