// The static world of the gameplay scene: ground, roads, pavements and buildings as fixed colliders, the
// spawn point, the traffic on its loops, and the navmesh built from the walkable surfaces.
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/draw/Look.h"
#include "engine/draw/Renderable.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/DataPlaces.h"
#include "game/mission/GamePlay.h"
#include "game/mission/StopVehicles.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/GameplayBuild.h"
#include "kits/pathmover/PathFollower.h"

namespace cv::gameplay {
namespace {

// Content colours carry three channels here; alpha is fixed at 1, so everything coloured through
// this helper is opaque.
Color Rgb(const content::Float3& c) {
    return {c[0], c[1], c[2], 1};
}

// The object sits at the box centre and the collider has no offset from it, so the collider and
// the drawn box cover the same volume. The object is returned so that a caller can still adjust
// its parts, as BuildWorld does with castsShadow.
GameObject* SolidBox(Scene& s, GameObject* parent, const std::string& name, const content::Box& box,
                     Color colour) {
    GameObject* go = s.CreateObject(name, parent);
    go->transform().SetPosition(V(box.centre));
    go->AddComponent<BoxCollider>(Vec3{}, V(box.size));
    auto* r = go->AddComponent<Renderable>();
    r->size = V(box.size);
    r->color = colour;
    return go;
}

// When worldHash is set, the mesh key follows these values only through its literal suffix in
// BuildNavMesh, so a changed value here needs a changed suffix to get a new key.
NavBuildSettings NavSettings() {
    NavBuildSettings n;
    n.agentRadius = 0.6f;
    n.agentHeight = 2.0f;
    n.agentClimb = 0.4f;
    n.cellSize = 0.5f;
    n.cellHeight = 0.2f;
    return n;
}

// Tile data of meshes built in this process, by key: every later load of the scene skips the build.
std::map<std::string, std::vector<unsigned char>>& MeshMemory() {
    static std::map<std::string, std::vector<unsigned char>> m;
    return m;
}

// Collects the geometry, tries the copy kept in memory, and only then asks the nav system to
// build. It reads content data rather than scene objects, so BuildWorld can call it before any box
// exists.
void BuildNavMesh(Build& b) {
    const content::WorldContent& w = b.world;
    NavGeometry geo;
    geo.AddBoxTop(V(w.ground.box.centre), V(w.ground.box.size));
    for (const auto& r : w.roads)
        geo.AddBoxTop(V(r.box.centre), V(r.box.size));
    for (const auto& p : w.sidewalks)
        geo.AddBoxTop(V(p.box.centre), V(p.box.size));
    for (const auto& k : w.buildings)
        geo.AddObstacle(V(k.box.centre), V(k.box.size));

    NavBuildSettings settings = NavSettings();
    const GameContent& gc = GameContent::Get();
    // Without a worldHash the key comes from the geometry and settings, which is why the geometry
    // has to be complete by this point.
    std::string key = (gc.worldHash.empty() ? geo.Hash(settings) : gc.worldHash) + "-nav-r06-c05";
    NavSystem& nav = b.scene.AddSystem<NavSystem>();
    auto& memory = MeshMemory();
    if (auto it = memory.find(key); it != memory.end()) {
        // A remembered copy that is refused is erased, and control falls through to the build,
        // which fills the entry again.
        if (nav.SetMesh(NavMesh::FromTileData(it->second.data(), it->second.size(), settings))) return;
        memory.erase(it);
    }
    std::string cacheDir =
        gc.dataDir.empty() ? std::string() : DataPlaces::For(gc.dataDir).NavMeshCache().string();
    // A failed build leaves nothing in memory, so the next load tries again; BuildWorld still goes
    // on to create the rest of the world.
    if (!nav.Build(geo, settings, cacheDir, key)) {
        Log::Error("The gameplay scene has no navigation mesh: agents will not move");
        return;
    }
    const NavMesh* mesh = nav.Mesh();
    // The bytes are copied, so the entry does not depend on how long this scene's mesh lives.
    memory[key].assign(mesh->TileData(), mesh->TileData() + mesh->TileDataSize());
}

void Traffic(Build& b) {
    Scene& s = b.scene;
    GameObject* root = s.CreateObject("Traffic");
    // Counts across all paths, not per path: paths with 3 and 2 cars give "Traffic Car 1" to
    // "Traffic Car 5".
    int n = 0;
    for (const auto& path : b.world.traffic) {
        std::vector<Vec3> points;
        for (const auto& p : path.points)
            points.push_back(V(p));
        for (const auto& car : path.cars) {
            GameObject* go = s.CreateObject("Traffic Car " + std::to_string(++n), root);
            go->SetTag(car.tag);
            // Raised by half the height so that the car's origin lies at its base: a car 1.5 high
            // spans 0 to 1.5 above it. The Renderable below uses the same offset to match.
            go->AddComponent<BoxCollider>(Vec3{0, car.size[1] * 0.5f, 0}, V(car.size));
            auto* look = go->AddComponent<Renderable>();
            look->size = V(car.size);
            look->offset = {0, car.size[1] * 0.5f, 0};
            look->color = Rgb(car.colour);
            go->AddComponent<Look>(LookKind::Car);
            auto* follower = go->AddComponent<PathFollower>();
            follower->SetPoints(points);
            follower->SetSpeed(car.speed);
            follower->SetStartOffset(car.offset);

            // Child 0: the stop zone ahead of the car.
            GameObject* zone = s.CreateObject("Stop Zone", go);
            // A local position under the car, so the zone keeps its place relative to the car as
            // it drives.
            zone->transform().SetLocalPosition(V(car.stopZone.centre));
            zone->AddComponent<BoxCollider>(Vec3{}, V(car.stopZone.size))->SetTrigger(true);
            zone->AddComponent<StopVehicles>()->sp = follower;
            b.refs.trafficCars.push_back(go);
        }
    }
}

} // namespace

void BuildWorld(Build& b) {
    Scene& s = b.scene;
    const content::WorldContent& w = b.world;
    BuildNavMesh(b);

    GameObject* world = s.CreateObject("World");
    world->AddComponent<Look>(LookKind::City);
    // Ground, roads and pavements have shadow casting turned off; buildings keep the Renderable's
    // default.
    SolidBox(s, world, "Ground", w.ground.box, Rgb(w.ground.colour))
        ->GetComponent<Renderable>()
        ->castsShadow = false;
    GameObject* roads = s.CreateObject("Roads", world);
    for (size_t i = 0; i < w.roads.size(); ++i)
        SolidBox(s, roads, "Road " + std::to_string(i + 1), w.roads[i].box, {0.18f, 0.18f, 0.2f, 1})
            ->GetComponent<Renderable>()
            ->castsShadow = false;
    GameObject* walks = s.CreateObject("Pavements", world);
    for (size_t i = 0; i < w.sidewalks.size(); ++i)
        SolidBox(s, walks, "Pavement " + std::to_string(i + 1), w.sidewalks[i].box,
                 Rgb(w.sidewalks[i].colour))
            ->GetComponent<Renderable>()
            ->castsShadow = false;
    GameObject* blocks = s.CreateObject("Buildings", world);
    for (size_t i = 0; i < w.buildings.size(); ++i) {
        const auto& k = w.buildings[i];
        SolidBox(s, blocks, k.name.empty() ? "Building " + std::to_string(i + 1) : k.name, k.box,
                 Rgb(k.colour));
    }

    GameObject* spawn = s.CreateObject("Spawnpoint");
    GameObject* at = s.CreateObject("Spawn", spawn);
    // The pose goes on the child, while the game receives the parent, so code that needs the spawn
    // pose must read it from child 0.
    at->transform().SetPositionAndRotation(V(w.spawn.position), Quat::Euler(0, w.spawn.yaw, 0));
    b.game->Spawnpoint = spawn;

    Traffic(b);
}

} // namespace cv::gameplay
