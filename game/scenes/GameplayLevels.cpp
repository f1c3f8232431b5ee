// The ten levels under `Levels` (stage child 0 the parking spot, child 1 the on-foot part with its start
// point and errand spot, child 2 the return spot) and the gangster objects under `Gangsters` (child 0 the
// gang zone, child 1 the gangster group), with the initial active flags the mission controller relies on;
// and the arrow that shows the way to the current spot.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/draw/Look.h"
#include "engine/draw/Renderable.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/GoalArrow.h"
#include "game/mission/LevelTraits.h"
#include "game/scenes/GameplayBuild.h"
#include "kits/minimap/MinimapMarker.h"

namespace cv::gameplay {
namespace {

Vec3 Col(const content::Float3& c) {
    return {c[0], c[1], c[2]};
}

// A trigger volume standing on the ground at the object's origin, drawn as a glowing pad.
GameObject* Spot(Scene& s, GameObject* parent, const std::string& name, const content::TriggerSpot& spot,
                 float yaw, Color colour, LookKind kind) {
    GameObject* go = s.CreateObject(name, parent);
    go->SetTag(spot.tag);
    go->transform().SetPositionAndRotation(V(spot.position), Quat::Euler(0, yaw, 0));
    Vec3 size = V(spot.size);
    // The box is centred half its height above the origin, so it rests on the ground: a size y of
    // 3 covers heights 0 to 3.
    go->AddComponent<BoxCollider>(Vec3{0, size.y * 0.5f, 0}, size)->SetTrigger(true);
    auto* look = go->AddComponent<Renderable>();
    look->shape = Shape::Box;
    // Only the footprint follows the trigger's size. The slab is 0.05 thick and centred at 0.03,
    // so its underside clears the ground by 0.005 and doesn't flicker against it.
    look->size = {size.x, 0.05f, size.z};
    look->offset = {0, 0.03f, 0};
    look->color = colour;
    look->glow = true;
    look->castsShadow = false;
    go->AddComponent<Look>(kind);
    return go;
}

void Marker(GameObject* go, const char* icon, Vec3 colour) {
    auto* m = go->AddComponent<MinimapMarker>();
    m->icon = icon;
    m->colour = colour;
}

// Creates the children in the order others look them up by: Parking, OnFoot, Return, and inside
// OnFoot the start point before the errand spot. Inserting an object between them would shift
// those child indexes.
GameplayStageRefs Stage(Scene& s, GameObject* level, const content::Stage& st) {
    GameObject* stage = s.CreateObject(st.name, level);
    // The stage object is the gunman's drive target: it stands where the van parks.
    stage->transform().SetPosition(V(st.park.position));
    Vec3 green = Col(st.park.markerColour);
    GameObject* park = Spot(s, stage, "Parking", st.park, st.park.yaw, {green.x, green.y, green.z, 0.7f},
                            LookKind::ParkingSpot);
    Marker(park, "park", green);

    GameObject* onFoot = s.CreateObject("OnFoot", stage);
    GameObject* start = s.CreateObject("Start", onFoot);
    start->transform().SetPosition(V(st.start));
    // Any tag other than "pick" is drawn, named and marked as a drop-off, while the object still
    // carries the content's own tag.
    bool pick = st.errand.tag == "pick";
    Color errandColour = pick ? Color{0.98f, 0.76f, 0.2f, 0.7f} : Color{0.2f, 0.52f, 0.9f, 0.7f};
    GameObject* errand =
        Spot(s, onFoot, pick ? "Pick Up" : "Drop Off", st.errand, 0, errandColour, LookKind::BeaconSpot);
    Marker(errand, pick ? "pick" : "drop", {errandColour.r, errandColour.g, errandColour.b});
    // The errand spot has its own hidden flag besides OnFoot's, so showing OnFoot doesn't reveal
    // it. The parking spot keeps its flag on and appears together with the stage.
    errand->SetActive(false);
    onFoot->SetActive(false);

    GameObject* ride =
        Spot(s, stage, "Return", st.returnSpot, 0, {0.3f, 0.9f, 0.9f, 0.7f}, LookKind::BeaconSpot);
    Marker(ride, "ride", {0.3f, 0.9f, 0.9f});
    ride->SetActive(false);
    stage->SetActive(false);
    return {stage, onFoot, park, errand, ride};
}

GameplayGangsterRefs Gangster(Scene& s, GameObject* group, const content::Gangster& g) {
    GameplayGangsterRefs out;
    GameObject* body = s.CreateObject(g.name, group);
    body->SetTag(g.tag);
    body->transform().SetPositionAndRotation(V(g.position), Quat::Euler(0, g.yaw, 0));
    // The capsule is centred at half its 1.8 height, which puts the feet at the origin. The
    // agent's radius and height and the drawn size (0.8 is twice the 0.4 radius) repeat these
    // numbers, so change them together.
    body->AddComponent<CapsuleCollider>(Vec3{0, 0.9f, 0}, 0.4f, 1.8f);
    // Kinematic, so physics forces don't push the body about while the NavAgent steers it.
    body->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* nav = body->AddComponent<NavAgent>();
    nav->SetSpeed(g.speed);
    nav->SetRadius(0.4f);
    nav->SetHeight(1.8f);
    // They close in to shooting range and stop short of the van instead of pushing under it.
    nav->SetStoppingDistance(4.5f);
    auto* look = body->AddComponent<Renderable>();
    look->shape = Shape::Capsule;
    look->size = {0.8f, 1.8f, 0.8f};
    look->offset = {0, 0.9f, 0};
    look->color = {g.colour[0], g.colour[1], g.colour[2], 1};
    body->AddComponent<Look>(LookKind::Gangster);
    out.body = body;
    out.muzzle = s.CreateObject("Muzzle", body);
    // At 0.5 forward the muzzle lies outside the capsule's 0.4 radius. The flash hangs under it
    // and so turns with the body.
    out.muzzle->transform().SetLocalPosition({0.25f, 1.35f, 0.5f});
    out.gunFire = s.CreateObject("Gun Fire", out.muzzle);
    auto* flash = out.gunFire->AddComponent<Renderable>();
    flash->shape = Shape::Sphere;
    flash->size = {0.3f, 0.3f, 0.3f};
    flash->color = {1, 0.8f, 0.3f, 1};
    flash->glow = true;
    out.gunFire->AddComponent<Look>(LookKind::Flash);
    out.gunFire->SetActive(false);
    return out;
}

} // namespace

// Appends one entry per world level to refs.stages and refs.gangs, so index n means the same level
// in both and in the layout. That holds only if both lists start empty. The layout and game
// pointers of the build must already be set.
void BuildLevels(Build& b) {
    Scene& s = b.scene;
    GameObject* levels = s.CreateObject("Levels");
    GameObject* gangsters = s.CreateObject("Gangsters");
    for (size_t n = 0; n < b.world.levels.size(); ++n) {
        const content::Level& lv = b.world.levels[n];
        GameObject* level = s.CreateObject(lv.name, levels);
        // This reference stays valid through the loop body because nothing else is added to
        // refs.stages until the next level.
        auto& spots = b.refs.stages.emplace_back();
        for (const auto& st : lv.stages) {
            spots.push_back(Stage(s, level, st));
            const GameplayStageRefs& v = spots.back();
            // The layout takes park before onFoot, whereas GameplayStageRefs has onFoot before
            // park. All are object pointers, so mixing up the two orders would go unnoticed when
            // compiling.
            b.layout->AddStage(int(n), {v.stage, v.park, v.onFoot, v.errand, v.ride});
        }
        level->SetActive(false);

        GameplayGangRefs gang;
        gang.object = s.CreateObject("Gang " + std::to_string(n), gangsters);
        // Without a gang, the object is still created and recorded, with zone and group left null,
        // so that later levels keep their index.
        if (lv.gang) {
            gang.zone = s.CreateObject("Gang Zone", gang.object);
            gang.zone->SetTag(lv.gang->zoneTag);
            gang.zone->transform().SetPosition(V(lv.gang->zone.centre));
            // Unlike a spot's box, this one is centred on its object, since the content gives the
            // middle of the zone. The visible box below fills the whole volume instead of a thin
            // pad.
            gang.zone->AddComponent<BoxCollider>(Vec3{}, V(lv.gang->zone.size))->SetTrigger(true);
            auto* look = gang.zone->AddComponent<Renderable>();
            look->size = V(lv.gang->zone.size);
            look->color = {0.9f, 0.15f, 0.1f, 0.25f};
            look->glow = true;
            look->castsShadow = false;
            gang.zone->AddComponent<Look>(LookKind::GangZone);
            gang.group = s.CreateObject("Gangster Group", gang.object);
            for (const auto& g : lv.gang->gangsters)
                gang.gangsters.push_back(Gangster(s, gang.group, g));
            // Hidden separately from the gang object, so showing that object brings up the zone
            // while the gangsters wait for their group to be shown.
            gang.group->SetActive(false);
        }
        gang.object->SetActive(false);
        // The layout entry is read first, because the next line moves gang away.
        b.layout->AddGang(int(n), {gang.object, gang.zone, gang.group});
        b.refs.gangs.push_back(std::move(gang));
    }
    b.refs.levels = levels;
    b.refs.gangstersRoot = gangsters;
    b.game->Levels = levels;
    b.game->Gangsters = gangsters;
}

// Must run after BuildLevels, which fills refs.stages; the spots of the chosen level are copied
// here once. The script sits on the root, which stays active, and only the Arrow child is
// switched.
void BuildGoalArrow(Build& b) {
    Scene& s = b.scene;
    GameObject* root = s.CreateObject("GoalArrow");
    auto* way = root->AddComponent<GoalArrow>();
    way->game_manager = b.refs.gameManager;
    // A level outside the built range leaves the three spot lists empty. Otherwise each list gets
    // one entry per stage, so the same index in all three refers to the same stage.
    if (b.refs.level >= 0 && b.refs.level < int(b.refs.stages.size()))
        for (const GameplayStageRefs& st : b.refs.stages[size_t(b.refs.level)]) {
            way->parkSpots.push_back(st.park);
            way->errandSpots.push_back(st.errand);
            way->returnSpots.push_back(st.ride);
        }
    // Above the roof of the level's van, clear of the free-look camera there.
    const content::Vehicle& van = b.world.vehicles[size_t(TraitsOfLevel(b.refs.level).vehicle)];
    // Body centre plus half its height is the roof, and 1.6 is the clearance: a centre y of 1.2
    // with a height of 2.4 gives 1.2 + 1.2 + 1.6 = 4.0.
    way->vanHeight = van.body.centre[1] + van.body.size[1] * 0.5f + 1.6f;
    way->characterHeight = 2.7f;
    way->unit = b.captions.gameplay.distanceUnit;
    way->DistancePanel = b.refs.distancePanel;
    // The label is the panel's first child; without a panel both pointers stay null.
    way->Distance = b.refs.distancePanel ? b.refs.distancePanel->Child(0)->GetComponent<Text>() : nullptr;

    // A flat gold arrow pointing along its +Z: a shaft and a chevron of two bars meeting at the tip.
    GameObject* arrow = s.CreateObject("Arrow", root);
    // Each bar is long in Z and turned about its own centre. HeadLeft's half length of 0.475 at 45
    // degrees reaches about 0.336 along X and Z, so its front end is near x 0.016, z 1.016.
    // HeadRight mirrors it, and the two meet just ahead of the shaft's end at 0.15 + 0.75 = 0.9.
    // Changing a length or yaw means moving the centres too.
    struct Bar {
        const char* name;
        Vec3 centre, size;
        float yaw;
    } bars[] = {{"Shaft", {0, 0, 0.15f}, {0.3f, 0.12f, 1.5f}, 0},
                {"HeadLeft", {-0.32f, 0, 0.68f}, {0.3f, 0.12f, 0.95f}, 45},
                {"HeadRight", {0.32f, 0, 0.68f}, {0.3f, 0.12f, 0.95f}, -45}};
    for (const Bar& bar : bars) {
        GameObject* go = s.CreateObject(bar.name, arrow);
        go->transform().SetLocalPosition(bar.centre);
        // Centre and yaw are local to Arrow, so turning that one object swings all three bars
        // together.
        go->transform().SetLocalRotation(Quat::Euler(0, bar.yaw, 0));
        auto* look = go->AddComponent<Renderable>();
        look->size = bar.size;
        look->color = {0.98f, 0.76f, 0.2f, 1};
        look->glow = true;
        look->castsShadow = false;
    }
    arrow->SetActive(false);
    way->arrow = arrow;
    b.refs.goalArrow = root;
}

} // namespace cv::gameplay
