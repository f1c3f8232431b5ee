/*
 * Turns a request to tap a control into a queued press and release, after checking that the press
 * would reach it. TapControl checks the object's state, lays out the canvases, then raycasts at
 * the centre and demands that the control itself is hit. The tap command joins its words into a
 * path, resolves it to an object and turns a refusal into an AutomationError.
 */
#include "engine/ui/Tap.h"

#include <vector>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/core/Excerpt.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace cv {
namespace {
constexpr int kFirstTapPointer = 1000;

bool Refuse(std::string* err, std::string why) {
    if (err) *err = std::move(why);
    return false;
}
} // namespace

bool TapControl(GameObject* control, std::string* err) {
    // Comes first because the path and the checks below read the object.
    if (!IsLiveObject(control)) return Refuse(err, "there is no such scene object");
    std::string path = ObjectPath(control);
    if (!control->ActiveInHierarchy()) return Refuse(err, path + " is not active");
    Canvas* canvas = Canvas::RootOf(control);
    if (!canvas || !canvas->IsActiveAndEnabled()) return Refuse(err, path + " is not on an active canvas");
    bool handler = false;
    // One active and enabled handler among the components is enough.
    for (auto& c : control->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) handler = true;
    if (!handler) return Refuse(err, path + " is not a UI control");
    if (auto* s = control->GetComponent<Selectable>(); s && !s->IsInteractable())
        return Refuse(err, path + " is not interactable");

    EventSystem& es = EventSystem::Current();
    // Positions must be up to date before the corners are measured and the ray is cast.
    Canvas::LayoutAll();
    auto corners = UiScreenCorners(*control);
    // Opposite corners average to the middle, even when the rect is rotated.
    Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    Vec2 screen = Screen::CanvasSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y)
        return Refuse(err, path + " is off screen");
    EventSystem::Hit hit = es.RaycastAt(centre);
    if (hit.control != control) {
        // With no graphic hit there is nothing to name as the cover, so the reason differs.
        if (!hit.graphic) return Refuse(err, path + " takes no presses (it has no rect to press)");
        return Refuse(err, path + " is covered by " + ObjectPath(hit.graphic));
    }

    // Each tap has a finger of its own, so a tap never disturbs the primary pointer or another tap.
    static int next = 0;
    // Ids run from 1000 to 1999 and then start again at 1000.
    int id = kFirstTapPointer + (next++ % 1000);
    InputModel& m = Input::Model();
    m.QueuePointer({PointerEvent::Kind::Down, id, centre}, 0);
    // The release is queued one step after the press, so the two do not fall in the same frame.
    m.QueuePointer({PointerEvent::Kind::Up, id, centre}, 1);
    return true;
}

namespace {
std::string JoinWords(const std::vector<std::string>& words) {
    std::string s;
    for (auto& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

GameObject* ResolveForTap(const std::string& path) {
    std::string err;
    GameObject* go = nullptr;
    // A leading slash searches the loaded scenes in order and the first match wins; other paths go
    // to the automation resolver, which supplies its own reason on failure.
    if (!path.empty() && path[0] == '/') {
        if (Engine* e = Engine::Current())
            for (Scene* s : e->LoadedScenes())
                if ((go = s->FindPath(path))) break;
        if (!go) throw AutomationError("no scene object at " + Excerpt(path));
        return go;
    }
    go = Automation::ResolveObject(path, err);
    if (!go) throw AutomationError("cannot tap " + Excerpt(path) + ": " + err);
    return go;
}
} // namespace

} // namespace cv

CV_AUTOMATION_COMMAND(tap) {
    if (words.empty()) throw cv::AutomationError("tap needs the path of a UI control");
    // Object names may contain spaces, so all words form one path, joined by single spaces.
    std::string path = cv::JoinWords(words);
    cv::GameObject* go = cv::ResolveForTap(path);
    std::string err;
    if (!cv::TapControl(go, &err)) throw cv::AutomationError("cannot tap " + cv::Excerpt(path) + ": " + err);
    return true;
}
