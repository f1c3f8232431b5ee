#pragma once
// The gameplay world as plain data, read from content/world.json.
// Metres; X right, Y up, Z forward. A yaw is degrees about Y, positive turning Z toward X (yaw 0 faces +Z,
// yaw 90 faces +X). Euler angles are degrees [x, y, z], applied z, then x, then y; a positive x pitches
// the view down. Boxes are axis-aligned: a centre and a full size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv::content {

using Float3 = std::array<float, 3>;

struct Box {
    Float3 centre{};
    Float3 size{};
};

struct Ground {
    Box box;
    Float3 colour{};
};

struct Road {
    Box box;             // the long side is the road's direction; crossings are squares
    int lanes = 2;       // 0 on crossings
    std::string marking; // "dashed", "solid" or "none"
};

struct Sidewalk {
    Box box; // raised pavement, walkable for the character and the gangsters
    Float3 colour{};
};

struct Building {
    Box box; // a static collider
    Float3 colour{};
    std::string name; // may be empty
};

// Spawnpoint child 0. The mission controller moves the vehicle here but keeps the scene's rotation,
// so the scene should build both vehicles already turned to `yaw`.
struct Spawn {
    Float3 position{};
    float yaw = 0;
};

// A child object of a vehicle, local to the vehicle's origin (its ground point, facing +Z).
struct VehicleChild {
    std::string name;
    std::string tag; // "FrontCam", "SideCam", "audio", "nuk 01 ", "nuk 02" or ""
    Float3 position{};
    Float3 euler{};
    Float3 size{};    // blast volumes; zero when the child has no size
    std::string clip; // sound clip name for sound sources, else empty
    bool loop = false;
    std::vector<VehicleChild> children;
};

struct Wheel {
    Float3 position{};  // local centre of the wheel
    bool front = false; // steered
};

struct VehicleDrive {
    float maxSpeedKmh = 0;
    float maxSteerDeg = 0;
    float engineForce = 0; // newtons, rear wheels
    float brakeForce = 0;
    float suspensionStiffness = 0;
    float wheelFriction = 0;
};

struct NavAgentSetup {
    float radius = 0;
    float speed = 0;
    float acceleration = 0;
};

struct Vehicle {
    std::string name;
    Box body; // local
    Float3 colour{};
    float mass = 0;
    float wheelRadius = 0;
    float wheelWidth = 0;
    float suspensionRest = 0;
    std::vector<Wheel> wheels;
    VehicleDrive drive;
    NavAgentSetup agent;
    std::vector<VehicleChild> children; // scene order
    Box brakeLight;                     // local
    Float3 brakeLightColour{};
    Float3 aimMount{}; // local position of the aiming camera for the gunfight
    Float3 aimEuler{};
};

// A trigger volume standing on the ground: `position` is its ground point, the box rises size.y above it.
struct TriggerSpot {
    Float3 position{};
    Float3 size{};
    std::string tag;
};

struct ParkingSpot : TriggerSpot {
    float yaw = 0; // the box turns with it; the van is expected to stand this way
    Float3 markerColour{};
};

struct ErrandSpot : TriggerSpot {
    std::string place; // shown in texts, e.g. the shop or bank name
};

// The gunfight drives the van to the stage object's own position, so a scene puts the stage object
// at its parking spot.
struct Stage {
    std::string name;
    ParkingSpot park;       // child 0, tag "park"
    Float3 start{};         // child 1 / child 0: where the character is placed
    ErrandSpot errand;      // child 1 / child 1, tag "pick" or "drop"
    TriggerSpot returnSpot; // child 2, tag "ride"
};

struct Gangster {
    std::string name;
    Float3 position{};
    float yaw = 0;
    std::string tag; // "gang" for the first, "gang2" for the second
    float speed = 0; // base agent speed; the gunfight levels set their own
    Float3 colour{};
};

struct GangSetup {
    Box zone;                        // gangster object child 0, a trigger tagged `zoneTag`
    std::string zoneTag;             // "gang"
    std::vector<Gangster> gangsters; // gangster object child 1, in order
};

struct Level {
    std::string name;
    std::string objective;
    std::vector<Stage> stages;     // play order, 2 to 4
    std::optional<GangSetup> gang; // none: the level's gangster object has no children
    // What sets the level apart (game/mission/LevelTraits.h reads them for the scripts).
    bool gunfight = false;        // needs a gang of two
    int vehicle = 0;              // index into `vehicles`
    bool healthBarHidden = false; // while driving
    bool rateUs = false;          // the rate-us screen after its completion
};

struct TrafficCar {
    float speed = 0;  // m/s along the loop
    float offset = 0; // start distance along the loop, metres from its first point
    Float3 size{};    // body, local centre at (0, size.y / 2, 0)
    Float3 colour{};
    std::string tag; // "traffic"
    Box stopZone;    // local to the car, in front of its body
};

struct TrafficPath {
    std::string name;
    std::vector<Float3> points; // a closed loop on road lanes
    std::vector<TrafficCar> cars;
};

struct WorldContent {
    Ground ground;
    std::vector<Road> roads;
    std::vector<Sidewalk> sidewalks;
    std::vector<Building> buildings;
    Spawn spawn;
    std::vector<Vehicle> vehicles; // 0: levels 0..5, 1: levels 6..9
    std::vector<Level> levels;     // 0..9
    std::vector<TrafficPath> traffic;
    std::vector<std::string> instructions; // [0] after a pick-up or drop-off, [1] the gang warning
    std::vector<int> timeAllowances;       // seconds per level number, for cross-checks only

    std::string sourceName; // the file it came from
    std::uint64_t hash = 0; // FNV-1a of the file bytes: a cache key for anything built from the world

    // Reads and validates the file; throws ContentError and never returns half-read content.
    static WorldContent Load(const std::string& path);
    static WorldContent Parse(std::string_view text, const std::string& sourceName);

    std::vector<std::string> ObjectiveTexts() const;

    static constexpr int kLevelCount = 10;
};

} // namespace cv::content
