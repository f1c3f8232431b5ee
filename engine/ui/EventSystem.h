#pragma once
// The UI event system: turns the input model's pointer events into UI events, in the frame-start step, so the
// UI has seen this frame's presses before any script ticks.
//  - Every pointer (mouse or finger) hit-tests the canvases front to back: later siblings over earlier ones,
//    children over their parent; inactive objects are skipped. The front-most graphic under the pointer wins;
//    the control that takes its events is that object or the nearest ancestor with a pointer handler. A
//    graphic without a control above it still blocks what lies below.
//  - A press selects the control under it when that is an interactable selectable (button, slider), and
//  clears
//    the selection otherwise (a press on a plain panel or on the 3D view).
//  - The pressed control gets the pointer's drags and its release; a release over the same control is a
//  click.
//  - Each finger presses its own control, so several controls can be held at once.
//  - A press that meets no UI at all goes to the world picker (a ray into the scene, set by whoever owns the
//    colliders); the object it picks gets OnPointerDrag every following frame while the press lasts.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputModel.h"

namespace cv {

class GameObject;
class Selectable;

class EventSystem {
  public:
    EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The running engine's event system, created on first use (every canvas asks for it).
    static EventSystem& Current();
    static EventSystem* Find();

    // The currently selected object: the last interactable control pressed (null when none, or gone).
    GameObject* CurrentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* go);

    struct Hit {
        GameObject* graphic = nullptr; // front-most graphic under the point
        GameObject* control = nullptr; // the control taking its events; null when it is not a control
    };
    // Hit test at a point in reference pixels (lays the canvases out first).
    Hit RaycastAt(Vec2 point) const;
    // The same on the layout as it stands, for many points in a row after one Canvas::LayoutAll().
    static Hit RaycastLaidOut(Vec2 point);
    // Whether the pointer is over a UI graphic now.
    bool IsPointerOverGameObject(int pointerId = InputModel::kPrimaryPointer) const;
    // Whether a pointer that pressed this control is held and still over it.
    bool IsPressing(const GameObject* control) const;
    // The control a held pointer pressed (null when the pointer is not held or pressed no control).
    GameObject* PressedControl(int pointerId) const;

    using WorldPicker = std::function<GameObject*(Vec2 screenPoint)>;
    void SetWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

    // Drops every reference to an object that is going away.
    void Forget(const GameObject* go);

  private:
    struct Press {
        int id = 0;
        GameObject* control = nullptr;
        GameObject* hover = nullptr; // control under the pointer now
        GameObject* world = nullptr; // picked scene object of a press that met no UI
        bool justPressed = true;
        Vec2 pressPosition, lastPosition;
    };
    void OnPointer(const PointerEvent& e);
    void AfterPointers();
    void Down(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Up(const PointerEvent& e);
    Press* FindPress(int id);

    std::vector<Press> presses_;
    GameObject* selected_ = nullptr;
    WorldPicker picker_;
};

} // namespace cv
