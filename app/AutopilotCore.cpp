/*
 * Reads the state of a running level from its scene objects and turns it into goals for an
 * autopilot. A caller gets the level's controller, UI and layout from Look, then asks Result,
 * Waiting and the goal functions about them each frame. Those queries keep no state and change
 * nothing, so they can be repeated freely. PlanDrive is the exception: it writes settings and a
 * path into the caller's DriveAutopilot and keeps the road network for later plans.
 */
#include "app/AutopilotCore.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RaycastHit.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/UIManager.h"
#include "game/scenes/TownRoads.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

namespace {
// Goes through the scenes and their objects in list order and takes the first match. Destroyed
// objects can still be in the list, so they are skipped; whether an object is active is not asked.
template <class T> T* FindFirst(Engine& e) {
    for (Scene* s : e.LoadedScenes())
        for (auto& o : s->Objects())
            if (!o->IsDestroyed())
                if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}
} // namespace

AutopilotCore::Level AutopilotCore::Look(Engine& engine) {
    return {FindFirst<GamePlay>(engine), FindFirst<UIManager>(engine), GameplayLayout::Find(engine)};
}

AutopilotCore::Outcome AutopilotCore::Result(const GameplayLayout& layout) {
    if (layout.Shown(GameScreen::Complete) || layout.Shown(GameScreen::AllComplete)) return Outcome::Won;
    if (layout.Shown(GameScreen::Failed)) return Outcome::Lost;
    return Outcome::Playing;
}

// The tests run in the same order as the Dialog values. AutoPlayer::Decide depends on that: it
// stops as soon as the next dialog does not rank above the last one it answered.
AutopilotCore::Dialog AutopilotCore::Waiting(const GameplayLayout& layout) {
    if (layout.Shown(GameScreen::Gang)) return Dialog::Gang;
    if (layout.Shown(GameScreen::Objective)) return Dialog::Objective;
    if (layout.Shown(GameScreen::Pause)) return Dialog::Pause;
    return Dialog::None;
}

GameObject* AutopilotCore::Screen(const GameplayLayout& layout, Dialog d) {
    switch (d) {
    case Dialog::Gang:
        return layout.Screen(GameScreen::Gang);
    case Dialog::Objective:
        return layout.Screen(GameScreen::Objective);
    case Dialog::Pause:
        return layout.Screen(GameScreen::Pause);
    case Dialog::None:
        break;
    }
    return nullptr;
}

const StageView* AutopilotCore::CurrentStage(const GameplayLayout& layout, const GamePlay& gp) {
    return layout.Stage(gp.level_index, gp.c_level);
}

// Null tells the caller to hold the van still; AutoPlayer then brakes and sets the handbrake.
GameObject* AutopilotCore::DriveGoal(const StageView& stage) {
    return stage.park && stage.park->ActiveInHierarchy() ? stage.park : nullptr;
}

// The return spot is handed back without a test for null or for being active, so callers check the
// result themselves.
GameObject* AutopilotCore::WalkGoal(const StageView& stage) {
    return stage.errand && stage.errand->ActiveInHierarchy() ? stage.errand : stage.returnSpot;
}

bool AutopilotCore::OnFoot(const GamePlay& gp) {
    return gp.Third_person && gp.Third_person->ActiveInHierarchy();
}

// A disabled VehicleController means the player is not driving; the visible shooting controls are
// needed as well.
bool AutopilotCore::InGunfight(const GamePlay& gp, const UIManager& ui) {
    auto* vc = gp.Van ? gp.Van->GetComponent<VehicleController>() : nullptr;
    return vc && !vc->Enabled() && ui.Shootingcontrol && ui.Shootingcontrol->ActiveInHierarchy();
}

void AutopilotCore::PlanDrive(Engine& engine, DriveAutopilot& drive, GameObject& van, GameObject& park) {
    // The road network is built on the first plan and reused for every later one, which is why
    // this method is not static.
    if (!roadsBuilt_) {
        roads_ = TownRoads();
        roadsBuilt_ = true;
    }
    DriveSettings& k = drive.Settings();
    if (auto* body = van.GetComponent<BoxCollider>()) {
        // Distance from the van's origin to its front face: a collider centred at z 0.5 with
        // length 5 gives 0.5 + 2.5 = 3. Without a BoxCollider the settings keep their earlier
        // values.
        k.bodyFront = body->Center().z + body->Size().z * 0.5f;
        k.bodyHalfWidth = body->Size().x * 0.5f;
    }
    // The filter lets only objects tagged "traffic" count as something ahead, so other hits do not
    // hold the van up.
    drive.SetSensing(
        true, [](const RaycastHit& hit) { return hit.gameObject && hit.gameObject->CompareTag("traffic"); });
    const Transform& t = van.transform();
    std::vector<Vec3> route =
        roads_.Route(t.Position(), t.Forward(), park.transform().Position(), park.transform().Forward());
    // An empty route means the roads do not connect the two places; only then is the navigation
    // mesh used.
    if (!route.empty()) {
        drive.SetPath(std::move(route));
        return;
    }
    NavSystem* nav = engine.ActiveScene() ? engine.ActiveScene()->System<NavSystem>() : nullptr;
    drive.Plan(nav, t.Position(), park.transform().Position());
}

} // namespace cv
