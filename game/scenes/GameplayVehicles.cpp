// The two vehicles under `Vehicles` (the level's one shown, the other hidden) with a free-look camera above
// each cab, the on-foot character with the cash bag and its orbit camera rig, and the driving and character
// cameras.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/draw/Look.h"
#include "engine/draw/Renderable.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/CameraBoom.h"
#include "game/driving/FPSCamMove.h"
#include "game/driving/Velkor.h"
#include "game/frontend/Sounds.h"
#include "game/mission/BrakeLights.h"
#include "game/mission/GamePlay.h"
#include "game/mission/LevelTraits.h"
#include "game/scenes/GameplayBuild.h"
#include "kits/character/CharacterWalker.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"

namespace cv::gameplay {
namespace {

// Content colours have three components, so the alpha is fixed at 1 and the result is opaque.
Color Rgb(const content::Float3& c) {
    return {c[0], c[1], c[2], 1};
}

// Makes a lit shape without a shadow, used for the brake light, the gun and the muzzle flash. The
// object is returned active, so callers that want it off at the start must hide it themselves.
GameObject* Glow(Scene& s, GameObject* parent, const std::string& name, Vec3 localPos, Vec3 size,
                 Color colour, Shape shape = Shape::Box) {
    GameObject* go = s.CreateObject(name, parent);
    go->transform().SetLocalPosition(localPos);
    auto* r = go->AddComponent<Renderable>();
    r->shape = shape;
    r->size = size;
    r->color = colour;
    r->glow = true;
    r->castsShadow = false;
    return go;
}

// Builds one content node and then calls itself for the nested ones, so positions and angles are
// relative to the direct parent. What a node becomes depends on its clip and tag, and a node with
// neither is a plain transform. If several nodes had the audio tag, the last one visited would be
// kept.
void Child(Build& b, GameplayVehicleRefs& refs, GameObject* parent, const content::VehicleChild& c) {
    Scene& s = b.scene;
    GameObject* go = s.CreateObject(c.name, parent);
    if (!c.tag.empty()) go->SetTag(c.tag);
    go->transform().SetLocalPosition(V(c.position));
    go->transform().SetLocalRotation(Quat::Euler(V(c.euler)));
    if (!c.clip.empty()) {
        auto* a = go->AddComponent<AudioSource>();
        a->clip = c.clip;
        a->loop = c.loop;
        // Looping clips start by themselves, while one-shot clips stay silent until something
        // plays them.
        a->playOnAwake = c.loop;
    }
    if (c.tag == "audio") refs.audio = go;
    // Tags are compared exactly, and the space at the end of the first one is part of it. Trimming
    // it here but not in the content would leave that blast without its picture and out of the
    // list. Blasts are stored in the order they are visited, parents before their children.
    if (c.tag == "nuk 01 " || c.tag == "nuk 02") {
        auto* r = go->AddComponent<Renderable>();
        r->shape = Shape::Sphere;
        r->size = V(c.size);
        r->color = {1, 0.45f, 0.1f, 0.8f};
        r->glow = true;
        go->AddComponent<Look>(LookKind::Blast);
        go->SetActive(false);
        refs.blasts.push_back(go);
    }
    for (const auto& k : c.children)
        Child(b, refs, go, k);
}

// Builds a complete vehicle at the level's spawn point, whether or not the level uses it, and
// returns it active. Both vehicles therefore start in the same place, and the caller must hide
// one. The index selects both the content entry and the refs slot, so it must be valid for both.
GameObject* Vehicle(Build& b, int index, GameObject* parent) {
    Scene& s = b.scene;
    const content::Vehicle& v = b.world.vehicles[size_t(index)];
    GameplayVehicleRefs& refs = b.refs.vehicles[index];
    GameObject* root = s.CreateObject(v.name, parent);
    refs.root = root;
    root->SetTag("Player");
    root->transform().SetPositionAndRotation(V(b.world.spawn.position), Quat::Euler(0, b.world.spawn.yaw, 0));

    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetMass(v.mass);
    rb->SetNeverSleeps(true);
    root->AddComponent<BoxCollider>(V(v.body.centre), V(v.body.size));
    auto* look = root->AddComponent<Renderable>();
    look->size = V(v.body.size);
    look->offset = V(v.body.centre);
    look->color = Rgb(v.colour);
    root->AddComponent<Look>(LookKind::Van);

    auto* vc = root->AddComponent<VehicleController>();
    VehicleSetup& setup = vc->setup;
    Vec3 half = V(v.body.size) * 0.5f;
    setup.chassisCenter = V(v.body.centre);
    setup.chassisHalfExtents = half;
    setup.mass = v.mass;
    // Derived from the wheel size: with a radius of 0.4 the centre of mass lies 0.5 above the
    // vehicle's origin and 0.1 forward. Keeping it low makes the van less likely to roll over in
    // turns.
    setup.centerOfMass = {0, v.wheelRadius + 0.1f, 0.1f};
    // The second bound protects the fixed number of wheel slots in the setup. The loop further
    // down that makes the visible wheels has no such limit, so wheels beyond the slots would be
    // drawn but not simulated.
    for (size_t i = 0; i < v.wheels.size() && i < setup.wheelPositions.size(); ++i)
        setup.wheelPositions[i] = V(v.wheels[i].position);
    setup.wheelRadius = v.wheelRadius;
    setup.suspensionRestLength = v.suspensionRest;
    setup.suspensionStiffness = v.drive.suspensionStiffness;
    setup.frictionSlip = v.drive.wheelFriction;
    setup.maxEngineForce = v.drive.engineForce;
    // The content gives km/h and the controller works in metres per second, so 90 becomes 25.
    setup.maxSpeed = v.drive.maxSpeedKmh / 3.6f;
    setup.maxSteerAngle = v.drive.maxSteerDeg;
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        GameObject* wheel = s.CreateObject("Wheel " + std::to_string(i + 1), root);
        wheel->transform().SetLocalPosition(V(v.wheels[i].position));
        auto* r = wheel->AddComponent<Renderable>();
        r->shape = Shape::Wheel;
        // The width lies along x and the diameter along y and z, so a radius of 0.35 gives 0.7 for
        // both.
        r->size = {v.wheelWidth, v.wheelRadius * 2, v.wheelRadius * 2};
        r->color = {0.08f, 0.08f, 0.09f, 1};
        vc->wheels.push_back(wheel);
    }

    auto* nav = root->AddComponent<NavAgent>();
    nav->SetRadius(v.agent.radius);
    nav->SetSpeed(v.agent.speed);
    nav->SetAcceleration(v.agent.acceleration);
    // The agent is configured but off, so the vehicle starts under its VehicleController alone and
    // is not moved by path following at the same time.
    nav->SetEnabled(false);

    for (const auto& c : v.children)
        Child(b, refs, root, c);

    refs.brakeLight =
        Glow(s, root, "Brake Light", V(v.brakeLight.centre), V(v.brakeLight.size), Rgb(v.brakeLightColour));
    refs.brakeLight->SetActive(false);
    root->AddComponent<BrakeLights>()->BrakeLight = refs.brakeLight;

    // The gunfight mount: the aimed gun with its camera; vehicle 1 carries the gun the mission controller
    // turns.
    GameObject* mount = s.CreateObject("Aim Mount", root);
    mount->transform().SetLocalPosition(V(v.aimMount));
    mount->transform().SetLocalRotation(Quat::Euler(V(v.aimEuler)));
    // The camera, the gun and the flash are all children of this point, so turning it moves the
    // three together and the view stays on the line of fire. The gun is 0.9 long and centred 1.1
    // ahead, so its front end is at 1.55; the flash, centred at 1.7, sits right at the muzzle.
    GameObject* gunPoint = s.CreateObject("GunPoint", mount);
    refs.aimCamera = s.CreateObject("Aim Camera", gunPoint);
    auto* cam = refs.aimCamera->AddComponent<Camera>();
    cam->depth = -1; // below the driving camera: it only shows while the others are hidden
    cam->fieldOfView = 55;
    refs.gunFire =
        Glow(s, gunPoint, "Gun", {0.3f, -0.35f, 1.1f}, {0.12f, 0.12f, 0.9f}, {0.15f, 0.15f, 0.18f, 1});
    refs.gunFire->SetActive(false);
    refs.particles = Glow(s, gunPoint, "Shooting Effect", {0.3f, -0.35f, 1.7f}, {0.35f, 0.35f, 0.35f},
                          {1, 0.8f, 0.3f, 1}, Shape::Sphere);
    refs.particles->AddComponent<Look>(LookKind::Flash);
    refs.particles->SetActive(false);
    // Above the cab: shown while the look-around control is held, turned by the finger's movement (a drag up
    // looks up), at a camera's depth over the driving and character cameras.
    refs.lookCamera = s.CreateObject("LookCamera", root);
    // One unit above the top of the body: with a centre at 1.2 and a height of 2, that is 1.2 + 1
    // + 1 = 3.2. Taking it from the body size keeps the camera out of the roof of either vehicle.
    refs.lookCamera->transform().SetLocalPosition({0, v.body.centre[1] + v.body.size[1] * 0.5f + 1.0f, 0.4f});
    auto* lookCam = refs.lookCamera->AddComponent<Camera>();
    lookCam->depth = 2;
    lookCam->fieldOfView = 65;
    auto* freeLook = refs.lookCamera->AddComponent<FPSCamMove>();
    freeLook->speed = 60;
    freeLook->verticalSpeed = -2;
    refs.lookCamera->SetActive(false);

    auto* gunSound = refs.gunFire->AddComponent<AudioSource>();
    gunSound->clip = "gun_shot";
    gunSound->playOnAwake = true;
    // Each vehicle has the same gun parts, but the shared shooting refs and the mission controller
    // hold one set, taken from vehicle 1. The two extra objects hang on the mount and not on the
    // gun point, so they keep still while the gun turns.
    if (index == 1) {
        auto& sh = b.refs.shooting;
        sh.gunPoint = gunPoint;
        sh.gun = refs.gunFire;
        sh.shootingEffect = refs.particles;
        sh.gunCamPos = s.CreateObject("Gun Camera Mount", mount);
        sh.fpPlayer = s.CreateObject("FP Player", mount);
        b.game->GunPoint = gunPoint;
        b.game->Gun = refs.gunFire;
        b.game->Shootingeffect = refs.particles;
        b.sounds->GunSound = gunSound;
    }
    return root;
}

} // namespace

void BuildVehicles(Build& b) {
    GameObject* vehicles = b.scene.CreateObject("Vehicles");
    b.refs.vehiclesRoot = vehicles;
    b.game->Vehicles = vehicles;
    // Must be 0 or 1: another value would hide both vehicles here and index outside the pair in
    // BuildCharacterAndCameras. Both are built either way, because StageTriggers goes through the
    // two roots.
    int inUse = TraitsOfLevel(b.refs.level).vehicle;
    for (int i = 0; i < 2; ++i)
        Vehicle(b, i, vehicles)->SetActive(i == inUse);
}

// Runs after BuildVehicles, since the driving camera starts from the root of the level's vehicle.
// The character's camera is made before the character because the walker needs it as its view, and
// the orbit comes last because it hangs on the character.
void BuildCharacterAndCameras(Build& b) {
    Scene& s = b.scene;
    GameObject* van = b.refs.vehicles[TraitsOfLevel(b.refs.level).vehicle].root;

    GameObject* mainCam = s.CreateObject("MainCam");
    // The offset is in the van's own space, so the camera starts 3 up and 7 behind whatever the
    // spawn heading is, and does not have to fly in from the world origin.
    mainCam->transform().SetPosition(van->transform().TransformPoint({0, 3, -7}));
    mainCam->AddComponent<Camera>()->depth = 0;
    auto* follow = mainCam->AddComponent<VehicleCameraController>();
    follow->SetTarget(van);
    follow->SmoothCam();
    b.refs.mainCam = mainCam;
    b.game->MainCam = mainCam;

    GameObject* charCam = s.CreateObject("CharacterCam");
    charCam->AddComponent<Camera>()->depth = 1;
    auto* charFollow = charCam->AddComponent<VehicleCameraController>();
    charFollow->distance = 4.5f;
    charFollow->height = 2.4f;
    charCam->SetActive(false);
    b.refs.characterCam = charCam;
    b.game->CharacterCam = charCam;

    GameObject* character = s.CreateObject("Third_person");
    character->transform().SetRotation(Quat::Euler(0, b.world.spawn.yaw, 0));
    // The capsule is 1.8 tall and centred at 0.9, so it reaches down to 0 and the character's
    // origin is at the feet. The visible body below uses the same numbers, with 0.7 being twice
    // the radius; change them together.
    character->AddComponent<CapsuleCollider>(Vec3{0, 0.9f, 0}, 0.35f, 1.8f);
    // Kinematic, so forces and gravity do not move the body and its motion is left to the walking
    // script.
    character->AddComponent<Rigidbody>()->SetKinematic(true);
    character->AddComponent<CharacterWalker>()->view = charCam;
    auto* body = character->AddComponent<Renderable>();
    body->shape = Shape::Capsule;
    body->size = {0.7f, 1.8f, 0.7f};
    body->offset = {0, 0.9f, 0};
    body->color = {0.2f, 0.35f, 0.75f, 1};
    character->AddComponent<Look>(LookKind::Person);
    GameObject* bag = s.CreateObject("DollarBag", character);
    bag->transform().SetLocalPosition({0.3f, 0.9f, -0.25f});
    auto* bagLook = bag->AddComponent<Renderable>();
    bagLook->size = {0.4f, 0.45f, 0.3f};
    bagLook->color = {0.3f, 0.55f, 0.25f, 1};
    bag->AddComponent<Look>(LookKind::MoneyBag);
    bag->SetActive(false);

    // On foot the camera orbits the character: a pivot at shoulder height that drags on the open view turn
    // (its own heading, whatever way the character walks), and on its boom, 4.5 m back and kept out of walls,
    // the anchor CharacterCam is fixed at. Closer than the driving camera: the character is small.
    GameObject* orbit = s.CreateObject("Orbit", character);
    orbit->transform().SetLocalPosition({0, 1.6f, 0});
    orbit->transform().SetLocalRotation(Quat::Euler(15, 0, 0));
    auto* velkor = orbit->AddComponent<Velkor>();
    velkor->target = character;
    velkor->xSpeed = 6;
    velkor->ySpeed = 6;
    velkor->smoothTime = 6;
    velkor->yMinLimit = -10;
    velkor->yMaxLimit = 60;
    GameObject* anchor = s.CreateObject("CameraAnchor", orbit);
    // Taken from the follow camera's distance, set above, so the value is written in one place.
    // The anchor must be set before FixedCam is called, since that mode holds the camera at the
    // anchor.
    anchor->AddComponent<CameraBoom>()->length = charFollow->distance;
    charFollow->SetAnchor(anchor);
    charFollow->FixedCam();
    b.refs.characterOrbit = orbit;
    b.refs.characterCamAnchor = anchor;

    // Hidden only once everything is attached. The orbit and its anchor are children and go with
    // it, but CharacterCam is a separate object and was switched off on its own, so going on foot
    // means activating both.
    character->SetActive(false);
    b.refs.character = character;
    b.game->Third_person = character;
    b.game->DollarBag = bag;
}

} // namespace cv::gameplay
