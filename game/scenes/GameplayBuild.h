#pragma once
// The parts of the gameplay scene's builder (GameplayScene.cpp runs them in order). Each part creates its
// objects from the world content, records what others need in `refs` and wires the mission scripts.
#include "game/scenes/GameplayRefs.h"
#include "game/scenes/content/CaptionsContent.h"
#include "game/scenes/content/WorldContent.h"

namespace cv {

class GamePlay;
class GameplayLayout;
class Scene;
class Sounds;
class Timer;
class TimesUpVideo;
class UIManager;

namespace gameplay {

struct Build {
    Scene& scene;
    const content::WorldContent& world;
    const content::CaptionsContent& captions;
    GameplayRefs refs;
    GamePlay* game = nullptr;
    Timer* timer = nullptr;
    UIManager* ui = nullptr;
    Sounds* sounds = nullptr;
    TimesUpVideo* timesUp = nullptr;
    GameplayLayout* layout = nullptr; // the scene's, filled as the parts are built
};

inline Vec3 V(const content::Float3& f) {
    return {f[0], f[1], f[2]};
}

// Ground, roads, pavements, buildings (static colliders), the spawn point, traffic, and the navmesh.
void BuildWorld(Build& b);
// The two vehicles under `Vehicles`.
void BuildVehicles(Build& b);
// `Levels` with their stages, and `Gangsters`.
void BuildLevels(Build& b);
// The driving and character cameras, the on-foot character with its orbit camera rig, and the free-look
// camera above each van.
void BuildCharacterAndCameras(Build& b);
// The arrow over the van or the character toward the current target (after the UI: it writes a HUD label).
void BuildGoalArrow(Build& b);
// The in-level UI: HUD, control panels, screens; binds every control to its operation.
void BuildUi(Build& b);

} // namespace gameplay
} // namespace cv
