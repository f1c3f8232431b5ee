#pragma once
// The objects of the gameplay scene (index 3) that scripts of other folders attach to or wire, handed to
// every registered gameplay hook once the scene's own objects and mission scripts are in place.
//
// How to use it: from a .cpp of your own folder,
//
//     const bool kHooked = (GameplayHooks::Add([](GameplayRefs& g) {
//         auto* pc = g.uiManager->AddComponent<PlayerController>();
//         pc->game_play = g.gameManager;
//         ...
//     }), true);
//
// Hooks run inside the scene builder, in the order they were added, after the mission scripts are wired and
// before the lifecycle (set-up, enable, start) runs, so whatever a hook adds starts like any other script.
// Every pointer below is non-null unless its comment says otherwise. The objects belong to the scene: never
// keep them past it.
//
// What the mission scripts already carry (do not add them again):
//   gameManager: GamePlay, Timer (and Sounds, TimesUpVideo when those classes are in the build)
//   uiManager:   UIManager
//   each vehicle: Rigidbody, a collider, VehicleController (enabled), NavAgent (disabled), BrakeLights,
//                 TriggerForParking
//   character:   CharacterWalker, a collider, a kinematic Rigidbody, TriggerForParking; its orbit rig
//                carries Velkor and CameraBoom
//   the camera button and S_Control are bound to UIManager.CameraSetting / UIManager.ControlShiftiing.
#include <functional>
#include <vector>

namespace cv {

class GameObject;
class Scene;

// One of the two vehicles under the `Vehicles` object (child 0: levels 0..5, child 1: levels 6..9).
struct GameplayVehicleRefs {
    // Tag "Player"; the gunman `playerAI` goes here (its `nav` is root's NavAgent).
    GameObject* root = nullptr;
    // "Aim Mount/GunPoint/Aim Camera": a Camera at depth -1, so it is the active camera only while MainCam
    // and CharacterCam are both hidden (the shooting mode): playerAI.cam.
    GameObject* aimCamera = nullptr;
    GameObject* gunFire = nullptr;    // hidden, under GunPoint: playerAI.mGun (carries the gun's AudioSource)
    GameObject* particles = nullptr;  // hidden, under GunPoint: playerAI.Particles
    GameObject* brakeLight = nullptr; // hidden child, also BrakeLights.BrakeLight
    GameObject* audio = nullptr;      // child tagged "audio"; its child 1 carries the van's AudioSource
    // Hidden children tagged "nuk 01 " and "nuk 02" (NavMeshManager.BlastObject).
    std::vector<GameObject*> blasts;
    // Hidden: a Camera above the cab at depth 2 with FPSCamMove, shown while the LOOK control is held.
    GameObject* lookCamera = nullptr;
};

// One gangster of a gangster group: child 0, 1 of the group.
struct GameplayGangsterRefs {
    GameObject* body = nullptr;    // collider tagged "gang" (first) or "gang2" (second), NavAgent (enabled)
    GameObject* muzzle = nullptr;  // child facing the gangster's forward: NavMeshManager.CheckObj
    GameObject* gunFire = nullptr; // hidden child: NavMeshManager.Gun
};

// A stage's spots: stage child 0, child 1's child 1 and child 2.
struct GameplayStageRefs {
    GameObject* stage = nullptr;  // the stage object, at the parking spot
    GameObject* onFoot = nullptr; // child 1: hidden until the van is parked
    GameObject* park = nullptr;   // trigger tagged "park"
    GameObject* errand = nullptr; // trigger tagged "pick" or "drop"
    GameObject* ride = nullptr;   // trigger tagged "ride"
};

// `Gangsters` child n: the gangster object of level n.
struct GameplayGangRefs {
    GameObject* object = nullptr; // hidden at start; GamePlay shows it from stage 1 on
    GameObject* zone = nullptr;   // child 0, trigger tagged "gang"; null for a level without gangsters
    GameObject* group = nullptr;  // child 1, hidden; shown by the gang warning's Ok2; null without gangsters
    std::vector<GameplayGangsterRefs> gangsters; // the group's children in order (empty without gangsters)
};

// The car controls panel (UIManager.CarControls). Hold controls carry an EventTrigger with no entries (add
// PointerDown / PointerUp bindings); click controls carry a Button with no bindings.
struct GameplayCarControlRefs {
    GameObject* panel = nullptr;         // UIManager.CarControls
    GameObject* steeringGroup = nullptr; // panel child 1
    // steeringGroup child 0: the wheel (Image "wheel"; the steering-wheel widget is added by its owner):
    // PlayerController.Steer.
    GameObject* steeringWheel = nullptr;
    GameObject* steerButtons = nullptr;     // steeringGroup child 1: holds left and right
    GameObject* left = nullptr;             // EventTrigger: SteerControls(-1) on press, (0) on release
    GameObject* right = nullptr;            // EventTrigger: SteerControls(1) on press, (0) on release
    GameObject* gas = nullptr;              // EventTrigger: the throttle pedal
    GameObject* brake = nullptr;            // EventTrigger: the brake pedal
    GameObject* handBrakeLock = nullptr;    // Button, shown: PlayerController.HandBrakeBtn[0]
    GameObject* handBrakeRelease = nullptr; // Button, hidden: PlayerController.HandBrakeBtn[1]
    GameObject* gear = nullptr;             // Button with the indicator: PlayerController.Gear
    GameObject* gearForward = nullptr;      // gear child 0 ("D")
    GameObject* gearReverse = nullptr;      // gear child 1 ("R")
    GameObject* cameraButton = nullptr;     // Button bound to UIManager.CameraSetting
    GameObject* look = nullptr;             // EventTrigger with a LookButton: the level's van's lookCamera
};

// The shooting-mode controls (UIManager.Shootingcontrol) and the first-person group (GamePlay.FPControl).
struct GameplayShootingRefs {
    GameObject* panel = nullptr;  // UIManager.Shootingcontrol
    GameObject* fire = nullptr;   // EventTrigger in panel: playerAI.Shooting(0) on press, (1) on release
    GameObject* pistol = nullptr; // EventTrigger in panel, hidden: the sidearm (PlayerNavMesh.BtnShooting)
    // In panel, hidden: one row per gangster of a gunfight, its Text child 1 the TargetHit.Health label.
    std::vector<GameObject*> gangHealthRows;
    GameObject* controlShift = nullptr; // UIManager.S_Control (Button bound to ControlShiftiing), hidden
    GameObject* fpControl = nullptr;    // GamePlay.FPControl, hidden
    // GamePlay.GunPoint, on vehicle 1: the aimed gun (FPController.FPGun), turned by drags on FPControl's
    // open screen (GamePlay.OnPointerDrag).
    GameObject* gunPoint = nullptr;
    GameObject* gunCamPos = nullptr;      // camera mount turned with the gun (FPController.GunCamPos)
    GameObject* fpPlayer = nullptr;       // the first-person player object (InputControl sits here)
    GameObject* gun = nullptr;            // GamePlay.Gun, hidden
    GameObject* shootingEffect = nullptr; // GamePlay.Shootingeffect, hidden
    GameObject* joyStick = nullptr;       // GamePlay.joyStick: a TouchJoystick on "Joystick Look X/Y", hidden
    GameObject* shootControls = nullptr;  // GamePlay.ShootControls: first-person fire/zoom buttons, hidden
    // In FPControl: a touch marker that follows the pointer (MouseDrag on pointerMarker, its img the ring).
    GameObject* pointerMarker = nullptr;
    GameObject* pointerRing = nullptr;
};

struct GameplayRefs {
    Scene* scene = nullptr;
    int level = 0; // LevelSelection.Level_Index at build time

    GameObject* gameManager = nullptr;      // GamePlay, Timer, Sounds, TimesUpVideo: wire `game_play`,
                                            // `Game_Manager`, `game_manager` fields to it
    GameObject* uiManager = nullptr;        // UIManager (GamePlay.UI_Manager)
    GameObject* canvas = nullptr;           // root of the in-level UI (Canvas)
    GameObject* screens = nullptr;          // UIManager.Screens
    GameObject* healthBar = nullptr;        // UIManager.HealthBar; child 0 carries the fill Image (1 = full)
    GameObject* parkBar = nullptr;          // TriggerForParking.parkbar; child 0 carries the fill Image
    GameObject* characterControl = nullptr; // UIManager.CharacterControl (TouchJoystick + arrow TouchButtons)

    GameplayCarControlRefs car;
    GameplayShootingRefs shooting;

    GameObject* vehiclesRoot = nullptr; // GamePlay.Vehicles
    GameplayVehicleRefs vehicles[2];    // [0] levels 0..5, [1] levels 6..9
    GameObject* character = nullptr;    // GamePlay.Third_person
    // The on-foot camera rig: an orbit pivot (Velkor) over the character and, on its boom, the anchor that
    // CharacterCam is fixed at.
    GameObject* characterOrbit = nullptr;
    GameObject* characterCamAnchor = nullptr;
    GameObject* levels = nullptr;                       // GamePlay.Levels
    std::vector<std::vector<GameplayStageRefs>> stages; // [n][s] = level n's stage s
    GameObject* gangstersRoot = nullptr;                // GamePlay.Gangsters
    std::vector<GameplayGangRefs> gangs;                // [n] = level n's gangster object

    GameObject* mainCam = nullptr;       // GamePlay.MainCam: Camera + VehicleCameraController
    GameObject* characterCam = nullptr;  // GamePlay.CharacterCam: Camera + VehicleCameraController, hidden
    GameObject* minimap = nullptr;       // GamePlay.Minimap; child 0 carries the Minimap
    GameObject* goalArrow = nullptr;     // GoalArrow: the way to the current target, with its HUD label
    GameObject* distancePanel = nullptr; // the HUD panel of the distance label

    std::vector<GameObject*> trafficCars; // each with a PathFollower, tag "traffic"; child 0 is its stop zone
};

// Hooks that other folders register to attach their scripts to the gameplay scene.
class GameplayHooks {
  public:
    using Hook = std::function<void(GameplayRefs&)>;
    static void Add(Hook hook);
    // Runs every hook in the order added (the scene builder calls it).
    static void RunAll(GameplayRefs& refs);
};

} // namespace cv
