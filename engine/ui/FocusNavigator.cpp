/*
 * Moves a focus among controls by geometry, using the same hit test as a finger press to decide
 * what can be chosen. Move and Press start from Focused, which revalidates the stored control or
 * falls back to the first in reading order, and Keep stores each change along with the object's
 * serial. The helper that tests one control expects a finished layout, so IsReachable and
 * Reachable run Canvas::LayoutAll before calling it.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Tap.h"

namespace cv {
namespace {

// Centres closer than this in height read as one row.
constexpr float kRowTolerance = 24;
// A sideways offset counts this much more than distance along the way.
constexpr float kAcrossWeight = 2;

bool Interactable(const GameObject& go) {
    auto* s = go.GetComponent<Selectable>();
    return s && s->IsInteractable();
}

// As a tap would find it, on the layout as it stands.
bool ReachableLaidOut(const GameObject* go) {
    // The caller must pass a live object, since nothing here guards against null or freed ones.
    if (!go->ActiveInHierarchy() || !Interactable(*go)) return false;
    Canvas* canvas = Canvas::RootOf(go);
    if (!canvas || !canvas->IsActiveAndEnabled()) return false;
    Vec2 c = UiScreenCentre(*go), screen = Screen::CanvasSize();
    if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
    // The hit test climbs to the nearest control, so a label lying on a button still yields the
    // button, while a panel covering the centre yields something else or null.
    return EventSystem::RaycastLaidOut(c).control == go;
}

} // namespace

FocusNavigator& FocusNavigator::Current() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("FocusNavigator::Current() needs a running engine");
    return e->Service<FocusNavigator>();
}

FocusNavigator* FocusNavigator::Find() {
    Engine* e = Engine::Current();
    return e ? e->FindService<FocusNavigator>() : nullptr;
}

bool FocusNavigator::IsReachable(const GameObject* go) {
    // Must come first: the pointer may be a remembered one whose object has been freed.
    if (!IsLiveObject(go)) return false;
    Canvas::LayoutAll();
    return ReachableLaidOut(go);
}

std::vector<GameObject*> FocusNavigator::Reachable() {
    Canvas::LayoutAll();
    std::vector<std::pair<Vec2, GameObject*>> found;
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        if (!go->ActiveInHierarchy() || go->IsDestroyed()) return;
        if (Interactable(*go) && ReachableLaidOut(go)) found.push_back({UiScreenCentre(*go), go});
        for (int i = 0; i < go->ChildCount(); ++i)
            walk(go->Child(i));
    };
    for (Canvas* c : Canvas::Roots())
        if (c->gameObject()) walk(c->gameObject());

    // Rows from the top, each read from the left.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first.y > b.first.y; });
    std::vector<GameObject*> order;
    // A row is measured from its highest centre, so it cannot chain downwards. With a tolerance of
    // 24, heights 500, 480 and 460 give one row of 500 and 480 and a new row at 460, though 460 is
    // only 20 below its neighbour.
    for (size_t row = 0; row < found.size();) {
        size_t end = row + 1;
        while (end < found.size() && found[row].first.y - found[end].first.y <= kRowTolerance)
            ++end;
        // Controls with equal x keep their top-to-bottom order.
        std::stable_sort(found.begin() + long(row), found.begin() + long(end),
                         [](auto& a, auto& b) { return a.first.x < b.first.x; });
        for (size_t i = row; i < end; ++i)
            order.push_back(found[i].second);
        row = end;
    }
    return order;
}

GameObject* FocusNavigator::Focused() {
    // Reachability comes before the serial because it proves the pointer is live; reading Serial
    // first could touch freed memory.
    if (IsReachable(focused_) && focused_->Serial() == focusedSerial_) return focused_;
    std::vector<GameObject*> all = Reachable();
    Keep(all.empty() ? nullptr : all.front());
    return focused_;
}

void FocusNavigator::Keep(GameObject* go) {
    focused_ = go;
    focusedSerial_ = go ? go->Serial() : 0;
}

bool FocusNavigator::Focus(GameObject* go) {
    if (!IsReachable(go)) return false;
    Keep(go);
    return true;
}

void FocusNavigator::Move(Direction d) {
    GameObject* from = Focused();
    if (!from) return;
    bool sideways = d == Direction::Left || d == Direction::Right;
    // From 0.5, Right passes 0.6 to SetValue and the focus stays. Up and Down leave a slider like
    // any other control.
    if (auto* slider = from->GetComponent<Slider>(); slider && sideways) {
        slider->SetValue(slider->GetValue() + (d == Direction::Right ? kSliderStep : -kSliderStep));
        return;
    }
    Vec2 c = UiScreenCentre(*from);
    auto corners = UiScreenCorners(*from);
    // The box around all four corners also holds for a rotated control, where no single corner
    // gives the extent.
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 k : corners)
        lo = {std::min(lo.x, k.x), std::min(lo.y, k.y)}, hi = {std::max(hi.x, k.x), std::max(hi.y, k.y)};
    // How far the control's own rect reaches that way from its centre: a neighbour lies beyond it, so one
    // a little higher in the same row is no step up.
    float reach = d == Direction::Right  ? hi.x - c.x
                  : d == Direction::Left ? c.x - lo.x
                  : d == Direction::Up   ? hi.y - c.y
                                         : c.y - lo.y;
    GameObject* best = nullptr;
    float bestScore = 0;
    for (GameObject* go : Reachable()) {
        if (go == from) continue;
        Vec2 p = UiScreenCentre(*go) - c;
        float along = d == Direction::Right  ? p.x
                      : d == Direction::Left ? -p.x
                      : d == Direction::Up   ? p.y
                                             : -p.y;
        float across = std::fabs(sideways ? p.y : p.x);
        if (along <= reach) continue;
        // The lowest score wins. From (100, 100), a control at (300, 110) scores 200 + 2 * 10 =
        // 220 and one at (220, 180) scores 120 + 2 * 80 = 280, so the farther but better aligned
        // one is taken.
        float score = along + kAcrossWeight * across;
        // The strict comparison leaves a tie with the control that comes first in reading order.
        if (!best || score < bestScore) best = go, bestScore = score;
    }
    if (best) Keep(best);
}

// Going through Focused means a control that has since been covered or closed is not tapped; the
// fallback control is pressed instead.
bool FocusNavigator::Press() {
    GameObject* go = Focused();
    if (!go || go->GetComponent<Slider>()) return false;
    return TapControl(go);
}

} // namespace cv
