// The in-level UI as a finger meets it: in every control mode and on every screen, each shown control is on
// screen, uncovered at its centre and big enough to touch.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "tests/mission/MissionSession.h"

namespace {
using namespace cv;

// Opens a level, switches the interface through its modes and screens, and tests whether a finger
// could use the controls shown. Controls walks the active objects and collects those that this
// function accepts: ones with an enabled component that handles pointers. CheckReachable then lays
// out the canvas, measures each collected control and casts a ray at its centre. The mode must be
// set before the check, since hidden controls are not examined.
bool IsLayoutControl(const GameObject& go) {
    for (auto& c : go.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

// An inactive object ends the walk for its whole subtree. A control's children are still visited,
// so nested controls are listed too, parents first.
void Controls(GameObject* go, std::vector<GameObject*>& out) {
    if (!go->ActiveInHierarchy()) return;
    if (IsLayoutControl(*go)) out.push_back(go);
    for (int i = 0; i < go->ChildCount(); ++i)
        Controls(go->Child(i), out);
}

// Every shown control under `root` (the whole canvas by default); returns how many were checked.
size_t CheckReachable(Engine& e, const std::string& mode, const std::string& root = "/GameplayCanvas") {
    GameObject* top = e.ActiveScene()->FindPath(root);
    // A fatal assertion cannot be used in a function that returns a value, hence this check and
    // the early return of 0.
    EXPECT_NE(top, nullptr) << root;
    if (!top) return 0;
    std::vector<GameObject*> controls;
    Controls(top, controls);
    // Must come before the corners are read, as objects just switched on may not have been placed
    // yet.
    Canvas::LayoutAll();
    Vec2 screen = Screen::CanvasSize();
    for (GameObject* c : controls) {
        // Corners 0 and 2 are opposite, the smallest and the largest x and y, so they give centre,
        // size and bounds.
        auto corners = UiScreenCorners(*c);
        Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        Vec2 size = corners[2] - corners[0];
        std::string name = mode + ": " + ObjectPath(c);
        EXPECT_GE(std::min(size.x, size.y), 90.0f) << name;
        EXPECT_TRUE(corners[0].x >= 0 && corners[0].y >= 0 && corners[2].x <= screen.x &&
                    corners[2].y <= screen.y)
            << name << " leaves the screen";
        // The hit must resolve to this very control; another one lying on top at the centre fails.
        EventSystem::Hit hit = EventSystem::Current().RaycastAt(centre);
        EXPECT_EQ(hit.control, c) << name << " is covered by " << ObjectPath(hit.graphic);
    }
    return controls.size();
}
} // namespace

TEST(GameplayLayout, EveryShownControlIsReachableAndFingerSized) {
    cv::testing::MissionSession d;
    d.Open(6);
    d.CloseDialog();
    Engine& e = d.engine();
    // The lower bound guards against a check that passes because it found nothing to examine.
    EXPECT_GE(CheckReachable(e, "driving"), 7u); // pedals, steering wheel, hand brake, gear, camera, pause
    d("set /GameplayCanvas/S_Control.active true");
    CheckReachable(e, "driving in a gunfight");
    d("call UIManager.ActivateCharacterControls");
    EXPECT_GE(CheckReachable(e, "on foot"), 6u);
    d("call UIManager.ActivateShootingControls");
    d("set /GameplayCanvas/S_Control.active true");
    CheckReachable(e, "shooting");
    d("call GamePlay.ShootingControls");
    CheckReachable(e, "first person");
    d("call GamePlay.ShootingControls");

    // The arrow buttons of the steering option 1.
    d("call UIManager.SteeringOptions 1");
    d("call UIManager.ActivateCarControls");
    CheckReachable(e, "arrow steering");

    const char* screens[] = {"Objective",         "Pause",  "LevelFailed", "LevelComplete",
                             "AllLevelsComplete", "RateUs", "GangWarning"};
    for (const char* s : screens) {
        d("set /GameplayCanvas/Screens/" + std::string(s) + ".active true");
        if (std::string(s) == "LevelFailed")
            d("set /GameplayCanvas/Screens/LevelFailed/Window/TimesUpOffer.active true");
        // Limited to the screen's own subtree, because an open screen may rightly cover the
        // driving controls beneath it.
        EXPECT_GE(CheckReachable(e, s, "/GameplayCanvas/Screens/" + std::string(s)), 1u) << s;
        // Closed again before the next one opens, or it could cover that screen's buttons.
        d("set /GameplayCanvas/Screens/" + std::string(s) + ".active false");
    }
}
