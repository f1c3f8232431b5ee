#include "kits/pointerdrag/PointerDragPicker.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"

namespace cv {

PointerDragPicker& PointerDragPicker::Install(Scene& scene) {
    PointerDragPicker& sys = scene.AddSystem<PointerDragPicker>();
    // The picker looks the system up at each press, so a scene that goes takes its hook with it.
    EventSystem::Current().SetWorldPicker([](Vec2 p) { return Pick(p); });
    return sys;
}

GameObject* PointerDragPicker::Pick(Vec2 screenPoint) {
    Engine* e = Engine::Current();
    Scene* scene = e ? e->ActiveScene() : nullptr;
    if (!scene || !scene->System<PointerDragPicker>()) return nullptr;
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay(screenPoint.x, screenPoint.y);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, cam->farClipPlane, hit) || !hit.collider) return nullptr;
    return hit.collider->gameObject();
}

} // namespace cv
