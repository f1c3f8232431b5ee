/*
 * Turns the active scene objects into mesh instances for one frame. Collect walks the loaded
 * scenes, Object picks a builder by the object's Look, and the builders assemble boxes, spheres
 * and cylinders through Parts, which files them in the draw lists as opaque or see-through.
 * Matrices come from the PoseInterpolator, so it must have finished its frame first. Between
 * frames the collector keeps the walking state of people and a frame counter; time, step and eye
 * position are stored at the start of Collect for the builders to read.
 */
#include "render/SceneCollector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/draw/Look.h"
#include "engine/draw/Renderable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/RectTransform.h"
#include "kits/pathmover/PathFollower.h"
#include "kits/vehicle/VehicleController.h"

namespace cv::render {
namespace {

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// A repeatable pseudo-random value from 0 up to 1: the same input gives the same result, so a look
// seeded with it holds steady.
float Hash1(float x) {
    float h = std::sin(x * 91.345f) * 47453.5453f;
    return h - std::floor(h);
}

// Parts placed in an object's own frame.
struct Parts {
    // Both are references, so a Parts must not outlive the matrix and lists it was made with; the
    // builders keep it as a local.
    const Mat4& m;
    DrawLists& out;
    void Add(MeshId mesh, Vec3 centre, Vec3 size, Vec3 colour, Material mat, float alpha = 1,
             Quat rot = Quat::Identity(), float pulse = 0, float seed = 0) const {
        // The meshes are 1 unit across, so size serves directly as the scale. The part is scaled
        // and turned about its own centre, then placed in the object's frame.
        Instance i;
        i.model = m * Mat4::TRS(centre, rot, size);
        i.r = colour.x, i.g = colour.y, i.b = colour.z, i.a = alpha;
        i.material = float(mat);
        i.pulse = pulse;
        i.seed = seed;
        // Pads and beams go to the see-through list even at full alpha; other materials do so
        // below 0.99.
        bool seeThrough = alpha < 0.99f || mat == Material::Pad || mat == Material::Beam;
        out.Add(mesh, i, seeThrough);
    }
    // A box turned about a pivot point (limbs swinging from the hip or shoulder).
    void Limb(Vec3 pivot, Quat rot, Vec3 centreFromPivot, Vec3 size, Vec3 colour) const {
        Instance i;
        // The box is first moved away from the pivot and then turned, so it swings round the pivot
        // instead of its own middle.
        i.model = m * Mat4::TRS(pivot, rot, {1, 1, 1}) * Mat4::TRS(centreFromPivot, Quat::Identity(), size);
        i.r = colour.x, i.g = colour.y, i.b = colour.z, i.a = 1;
        i.material = float(Material::Plain);
        out.Add(MeshId::Cube, i, false);
    }
};

// Weighs the channels roughly as the eye does. Pure red gives 0.3 and just misses being dark,
// while pure blue gives 0.11 and is dark.
bool IsDark(const Color& c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f < 0.3f;
}

// go must not be null, as its parent is read at once.
const GameObject* RootOf(const GameObject* go) {
    while (go->Parent())
        go = go->Parent();
    return go;
}

bool IsCity(const GameObject* go) {
    const Look* look = go->GetComponent<Look>();
    return look && look->kind == LookKind::City;
}

// The first trigger that is switched on, or null. Object tests for null before it calls Spot or
// GangZone, which use the box unchecked.
const BoxCollider* TriggerBox(const GameObject& go) {
    for (BoxCollider* b : go.GetComponents<BoxCollider>())
        if (b->IsTrigger() && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

} // namespace

void SceneCollector::Collect(Engine& engine, const PoseInterpolator& poses, bool skipWorld, float time,
                             float dt, Vec3 eye, DrawLists& out) {
    time_ = time;
    dt_ = dt;
    eye_ = eye;
    ++frame_;
    // Marks each walker unseen; Person marks those it draws, and the loop at the end removes the
    // rest, so the map holds no pointers to vanished people.
    for (auto& [go, w] : walkers_)
        w.seen = false;
    for (Scene* s : engine.LoadedScenes())
        for (const auto& obj : s->Objects()) {
            const GameObject& go = *obj;
            if (!go.ActiveInHierarchy() || go.IsDestroyed()) continue;
            // Objects with a RectTransform belong to the UI and have no place in the 3D lists.
            if (go.GetComponent<RectTransform>()) continue;
            // Tests the root, so skipWorld leaves out the whole tree under a City object, children
            // with another Look included.
            if (skipWorld && IsCity(RootOf(&go))) continue;
            Object(go, poses.Pose(go), out);
        }
    for (auto it = walkers_.begin(); it != walkers_.end();)
        it = it->second.seen ? std::next(it) : walkers_.erase(it);
}

void SceneCollector::Object(const GameObject& go, const Mat4& m, DrawLists& out) {
    const Renderable* r = go.GetComponent<Renderable>();
    // A disabled Renderable counts as none. That hides a plain shape, but a van, car or person is
    // still drawn, from its collider or default size.
    if (r && !r->IsActiveAndEnabled()) r = nullptr;
    const Look* look = go.GetComponent<Look>();
    // Without a Look the object is a plain shape, drawn from its Renderable alone.
    switch (look ? look->kind : LookKind::Shape) {
    case LookKind::Van:
        return Van(go, m, r, out);
    case LookKind::Car:
        return Car(go, m, r, out);
    case LookKind::Gangster:
        return Person(go, m, r, true, out);
    case LookKind::Person:
        return Person(go, m, r, false, out);
    case LookKind::Blast:
        return Blast(go, m, r, out);
    case LookKind::Flash:
        return Flash(go, m, r, out);
    // A spot or zone whose trigger is switched off is left as its plain shape.
    case LookKind::ParkingSpot:
    case LookKind::BeaconSpot:
        if (TriggerBox(go)) return Spot(go, m, r, look->kind == LookKind::ParkingSpot, out);
        break;
    case LookKind::GangZone:
        if (TriggerBox(go)) return GangZone(go, m, out);
        break;
    case LookKind::MoneyBag:
        // The bag's own shape comes first; the band and handle are added only to a box, whose
        // faces they are fitted to.
        if (r) Shape(m, *r, out);
        if (r && r->shape == cv::Shape::Box) MoneyBag(m, *r, out);
        return;
    case LookKind::Shape:
    case LookKind::City:
        break;
    }
    // Reached by plain shapes, city objects, and spots or zones without an active trigger. With no
    // Renderable nothing is drawn.
    if (r) Shape(m, *r, out);
}

// Builds the van from proportions of one bounding box, so it fits whatever size it is given. When
// the eye is inside that box, the dashboard replaces the whole model, wheels included.
void SceneCollector::Van(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out) {
    // Defaults for when there is no Renderable. A BoxCollider then replaces size and offset but
    // leaves the paint.
    Vec3 size{2.2f, 2.3f, 5.4f}, off{0, 1.45f, 0}, paint{0.85f, 0.86f, 0.88f};
    if (r)
        size = r->size, off = r->offset, paint = Rgb(r->color);
    else if (auto* b = go.GetComponent<BoxCollider>())
        size = b->Size(), off = b->Center();
    // Seen from inside (a camera anchored in the cab): the body would stand across the view as slabs.
    Mat4 inv = m.Inverse();
    // The eye in the van's own frame, so the inside test holds however the van is turned. It uses
    // the drawn pose m, not the raw transform, to agree with what is on screen.
    Vec3 eye{inv(0, 0) * eye_.x + inv(0, 1) * eye_.y + inv(0, 2) * eye_.z + inv(0, 3),
             inv(1, 0) * eye_.x + inv(1, 1) * eye_.y + inv(1, 2) * eye_.z + inv(1, 3),
             inv(2, 0) * eye_.x + inv(2, 1) * eye_.y + inv(2, 2) * eye_.z + inv(2, 3)};
    Vec3 fromMiddle = eye - off;
    if (std::fabs(fromMiddle.x) < size.x * 0.5f && std::fabs(fromMiddle.y) < size.y * 0.5f &&
        std::fabs(fromMiddle.z) < size.z * 0.5f)
        return Dashboard(m, eye, size, off, out);
    Parts p{m, out};
    float w = size.x, h = size.y, l = size.z;
    // The default size gives a bottom at 0.3, a front at 2.7 and a back at -2.7. +Z is forward.
    float bottom = off.y - h * 0.5f, front = off.z + l * 0.5f, back = off.z - l * 0.5f;
    const Vec3 dark{0.12f, 0.12f, 0.13f}, glass{0.16f, 0.22f, 0.3f}, gold{0.95f, 0.74f, 0.2f};
    // Chassis rail, the armoured cargo box behind, the cab in front with its glass.
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.08f, off.z}, {w * 0.86f, h * 0.16f, l * 0.96f}, dark,
          Material::Plain);
    // The cargo box takes 64% of the length and the cab the rest: 3.456 and 1.944 of the default
    // 5.4.
    float cargoLen = l * 0.64f;
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.57f, back + cargoLen * 0.5f}, {w, h * 0.86f, cargoLen}, paint,
          Material::Metal);
    float cabLen = l - cargoLen;
    float cabZ = front - cabLen * 0.5f;
    // The cab's layers overlap slightly in height so no gap shows: paint from 0.14 to 0.60 of h,
    // glass from 0.59 to 0.85, roof from 0.845 to 0.895.
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.37f, cabZ}, {w * 0.97f, h * 0.46f, cabLen}, paint,
          Material::Metal);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.72f, cabZ - cabLen * 0.08f},
          {w * 0.94f, h * 0.26f, cabLen * 0.8f}, glass, Material::Glass);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.87f, cabZ - cabLen * 0.08f},
          {w * 0.95f, h * 0.05f, cabLen * 0.82f}, paint, Material::Metal);
    // Gold band and a door seam on the cargo box, bumpers, lamps.
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.55f, back + cargoLen * 0.5f},
          {w * 1.01f, h * 0.07f, cargoLen * 0.98f}, gold, Material::Metal);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.57f, back - 0.005f}, {0.05f, h * 0.8f, 0.02f}, dark,
          Material::Plain);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.16f, front + 0.05f}, {w * 1.02f, h * 0.1f, 0.14f}, dark,
          Material::Plain);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.16f, back - 0.05f}, {w * 1.02f, h * 0.1f, 0.14f}, dark,
          Material::Plain);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.32f, front - 0.005f}, {w * 0.5f, h * 0.1f, 0.03f}, dark * 1.6f,
          Material::Metal);
    // k mirrors the lamps and mirrors to both sides. The lamps reach a little past the ends so the
    // body doesn't hide them.
    for (float k : {-1.0f, 1.0f}) {
        p.Add(MeshId::Cube, {off.x + k * w * 0.36f, bottom + h * 0.32f, front + 0.01f},
              {w * 0.18f, h * 0.08f, 0.04f}, {1.0f, 0.96f, 0.8f}, Material::Glow);
        p.Add(MeshId::Cube, {off.x + k * w * 0.4f, bottom + h * 0.3f, back - 0.01f},
              {w * 0.12f, h * 0.1f, 0.04f}, {0.45f, 0.05f, 0.05f}, Material::Plain);
        p.Add(MeshId::Cube, {off.x + k * w * 0.52f, bottom + h * 0.62f, front - cabLen * 0.35f},
              {0.08f, 0.12f, 0.22f}, dark, Material::Plain); // mirrors
    }
    // Wheels that the scene does not draw itself.
    if (auto* vc = go.GetComponent<VehicleController>())
        for (GameObject* wheel : vc->wheels)
            if (wheel && wheel->ActiveInHierarchy() && !wheel->GetComponent<Renderable>()) {
                float d = vc->setup.wheelRadius * 2;
                // Position and rotation are taken relative to the van and then carried by m, so
                // the wheels stay with the interpolated body.
                Vec3 local = go.transform().InverseTransformPoint(wheel->transform().Position());
                Quat q = go.transform().Rotation().Inverse() * wheel->transform().Rotation();
                p.Add(MeshId::Wheel, local, {0.3f, d, d}, {0.08f, 0.08f, 0.09f}, Material::Plain, 1, q);
                // A flat bar across the wheel; on a plain round tyre the rolling could not be
                // seen.
                p.Add(MeshId::Cube, local, {0.32f, d * 0.5f, d * 0.12f}, {0.7f, 0.7f, 0.72f}, Material::Metal,
                      1, q);
            }
}

// eye, size and off are in the van's frame, as worked out by Van.
void SceneCollector::Dashboard(const Mat4& m, Vec3 eye, Vec3 size, Vec3 off, DrawLists& out) {
    Parts p{m, out};
    float w = size.x, front = off.z + size.z * 0.5f, bottom = off.y - size.y * 0.5f;
    // From a little ahead of the eye to the nose, its top well below the eye: the lower part of the view,
    // with the road over it.
    float nearZ = std::min(eye.z + 0.5f, front - 0.1f), top = eye.y - 0.38f, low = bottom + size.y * 0.25f;
    // An eye too low leaves no height for the panel. In the default van low is 0.875, so an eye at
    // 1.2 gives a top of 0.82 and nothing is drawn.
    if (top <= low) return;
    // nearZ stays at least 0.1 behind the front, so depth cannot shrink to nothing when the eye is
    // near the nose.
    float depth = front - nearZ, midZ = (front + nearZ) * 0.5f;
    const Vec3 dash{0.1f, 0.1f, 0.11f}, trim{0.2f, 0.2f, 0.22f};
    p.Add(MeshId::Cube, {off.x, (top + low) * 0.5f, midZ}, {w * 0.96f, top - low, depth}, dash,
          Material::Plain);
    p.Add(MeshId::Cube, {off.x, top + 0.01f, nearZ + 0.06f}, {w * 0.96f, 0.03f, 0.12f}, trim,
          Material::Metal);
}

// Like Van, scales its parts from one box taken from the Renderable, else the collider, else the
// defaults. Its wheels are made up here and turned by the distance the PathFollower reports.
void SceneCollector::Car(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out) {
    Vec3 size{2.0f, 1.5f, 4.3f}, off{0, 0.75f, 0}, paint{0.8f, 0.2f, 0.2f};
    if (r)
        size = r->size, off = r->offset, paint = Rgb(r->color);
    else if (auto* b = go.GetComponent<BoxCollider>())
        size = b->Size(), off = b->Center();
    const auto* follower = go.GetComponent<PathFollower>();
    Parts p{m, out};
    float w = size.x, h = size.y, l = size.z;
    float bottom = off.y - h * 0.5f, front = off.z + l * 0.5f, back = off.z - l * 0.5f;
    const Vec3 glass{0.16f, 0.2f, 0.27f}, dark{0.1f, 0.1f, 0.11f};
    // Wheel radius grows with the car's height up to 0.36: a height of 1.2 gives 0.288, and the
    // default 1.5 just reaches the limit.
    float wr = std::min(0.36f, h * 0.24f);
    // The body starts about at axle height and reaches into the glass above, so the two join
    // without a gap.
    p.Add(MeshId::Cube, {off.x, bottom + wr + h * 0.2f, off.z}, {w, h * 0.42f, l}, paint, Material::Metal);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.8f, off.z - l * 0.06f}, {w * 0.86f, h * 0.36f, l * 0.5f},
          glass, Material::Glass);
    p.Add(MeshId::Cube, {off.x, bottom + h * 0.985f, off.z - l * 0.06f}, {w * 0.84f, h * 0.05f, l * 0.46f},
          paint, Material::Metal);
    p.Add(MeshId::Cube, {off.x, bottom + wr * 0.9f, front}, {w * 1.01f, h * 0.12f, 0.12f}, dark,
          Material::Plain);
    p.Add(MeshId::Cube, {off.x, bottom + wr * 0.9f, back}, {w * 1.01f, h * 0.12f, 0.12f}, dark,
          Material::Plain);
    // A paused follower lights the tail lamps. A car without a follower keeps them dim.
    bool stopped = follower && follower->IsPaused();
    for (float k : {-1.0f, 1.0f}) {
        p.Add(MeshId::Cube, {off.x + k * w * 0.34f, bottom + wr + h * 0.3f, front + 0.01f},
              {w * 0.2f, h * 0.08f, 0.04f}, {1.0f, 0.97f, 0.85f}, Material::Glow);
        Vec3 tail = stopped ? Vec3{1.0f, 0.12f, 0.08f} : Vec3{0.45f, 0.06f, 0.05f};
        p.Add(MeshId::Cube, {off.x + k * w * 0.36f, bottom + wr + h * 0.3f, back - 0.01f},
              {w * 0.2f, h * 0.08f, 0.04f}, tail, stopped ? Material::Glow : Material::Plain);
    }
    // Distance over radius is the angle in radians, so the tyres roll without sliding: 0.36
    // travelled on a radius of 0.36 is about 57.3 degrees.
    float spin = follower ? follower->Travelled() / wr * kRad2Deg : 0;
    Quat roll = Quat::AngleAxis(spin, Vec3::Right());
    for (float kx : {-1.0f, 1.0f})
        for (float kz : {-1.0f, 1.0f}) {
            Vec3 at{off.x + kx * (w * 0.5f - 0.14f), bottom + wr, off.z + kz * l * 0.32f};
            p.Add(MeshId::Wheel, at, {0.26f, wr * 2, wr * 2}, {0.07f, 0.07f, 0.08f}, Material::Plain, 1,
                  roll);
            // Moved outward by 0.02 so that it shows on the tyre's outer side, where it makes the
            // rolling visible.
            p.Add(MeshId::Cube, at + Vec3{kx * 0.02f, 0, 0}, {0.27f, wr * 1.0f, wr * 0.22f},
                  {0.65f, 0.66f, 0.68f}, Material::Metal, 1, roll);
        }
}

// Draws a jointed figure whose legs, and the arms of those without a gun, swing with the ground
// covered since the last frame. That needs one call per person and frame, as each call updates the
// stored position.
void SceneCollector::Person(const GameObject& go, const Mat4& m, const Renderable* r, bool gangster,
                            DrawLists& out) {
    Vec3 size{0.7f, 1.8f, 0.7f}, off{0, 0.9f, 0};
    Vec3 shirt = gangster ? Vec3{0.15f, 0.15f, 0.17f} : Vec3{0.2f, 0.35f, 0.75f};
    if (r) size = r->size, off = r->offset, shirt = Rgb(r->color);
    // Height alone sets the scale; the width and depth of the Renderable don't change the figure.
    float scale = size.y / 1.8f;
    float bottom = off.y - size.y * 0.5f;

    // Creates the entry at first sight with known unset, so the first frame has no earlier
    // position to measure from and adds no movement.
    Walker& w = walkers_[&go];
    Vec3 pos = go.transform().Position();
    if (w.known) {
        Vec3 d = pos - w.last;
        // Height is ignored, so falling or being lifted doesn't work the legs.
        d.y = 0;
        float moved = d.Length();
        // A jump of 2 or more is a placement, not a walk. The position is still stored below, so
        // the next frame measures from the new place.
        if (moved < 2.0f) {
            // The phase follows distance, not time, so the feet keep pace with the ground. At
            // normal height a full stride cycle takes 2 pi / 3.4, about 1.85 units; taller figures
            // take longer strides.
            w.phase += moved * 3.4f / scale;
            float v = dt_ > 0 ? moved / dt_ : 0;
            // Eases toward the measured speed so the swing doesn't jerk: at 60 frames a second it
            // closes about 13% of the gap per frame. The cap at 1 prevents overshoot on long
            // frames.
            w.speed += (v - w.speed) * std::min(1.0f, dt_ * 8);
        }
    }
    w.last = pos;
    w.seen = w.known = true;
    // Full swing from a speed of 1.2 upward. At 0.6 the limbs reach 19 of the 38 degrees, and
    // standing still brings them to rest.
    float amount = std::min(1.0f, w.speed / 1.2f);
    float swing = std::sin(w.phase) * 38.0f * amount;

    // Puts the origin between the feet, so the numbers below describe a figure 1.8 tall at any
    // actual size.
    Mat4 local = m * Mat4::TRS({off.x, bottom, off.z}, Quat::Identity(), {scale, scale, scale});
    Parts p{local, out};
    const Vec3 skin{0.94f, 0.76f, 0.6f};
    Vec3 trousers = gangster ? Vec3{0.1f, 0.1f, 0.12f} : Vec3{0.12f, 0.15f, 0.28f};
    Vec3 hair = gangster ? Vec3{0.08f, 0.06f, 0.05f} : shirt * 0.8f;
    for (float k : {-1.0f, 1.0f}) {
        p.Limb({k * 0.11f, 0.88f, 0}, Quat::AngleAxis(swing * k, Vec3::Right()), {0, -0.42f, 0},
               {0.17f, 0.86f, 0.2f}, trousers);
        // The shoe uses the leg's pivot and rotation, which keeps it attached to the foot; change
        // them together.
        p.Limb({k * 0.11f, 0.88f, 0}, Quat::AngleAxis(swing * k, Vec3::Right()), {0, -0.84f, 0.06f},
               {0.18f, 0.08f, 0.3f}, {0.08f, 0.07f, 0.07f});
    }
    p.Add(MeshId::Cube, {0, 1.17f, 0}, {0.46f, 0.62f, 0.26f}, shirt, Material::Plain);
    p.Add(MeshId::Sphere, {0, 1.62f, 0}, {0.27f, 0.3f, 0.27f}, skin, Material::Plain);
    if (gangster) {
        p.Add(MeshId::Cube, {0, 1.76f, 0}, {0.3f, 0.06f, 0.3f}, hair, Material::Plain);
        p.Add(MeshId::Cube, {0, 1.82f, 0}, {0.2f, 0.1f, 0.2f}, hair, Material::Plain);
        p.Add(MeshId::Cube, {0, 1.64f, 0.125f}, {0.22f, 0.05f, 0.03f}, {0.02f, 0.02f, 0.02f},
              Material::Glass);
        // Arms up, holding the gun forward.
        Quat aim = Quat::AngleAxis(-80.0f, Vec3::Right());
        p.Limb({0.29f, 1.42f, 0}, aim, {0, -0.3f, 0}, {0.13f, 0.6f, 0.15f}, shirt);
        p.Limb({-0.29f, 1.42f, 0},
               Quat::AngleAxis(-60.0f, Vec3::Right()) * Quat::AngleAxis(-25.0f, Vec3::Forward()),
               {0, -0.3f, 0}, {0.13f, 0.6f, 0.15f}, shirt);
        // The gun is placed on its own, not as part of the arm. The straight arm ends near z =
        // 0.59, inside the gun's length, so a new arm angle means moving the gun too.
        p.Add(MeshId::Cube, {0.27f, 1.4f, 0.66f}, {0.07f, 0.12f, 0.38f}, {0.05f, 0.05f, 0.06f},
              Material::Metal);
    } else {
        p.Add(MeshId::Cube, {0, 1.78f, 0.03f}, {0.3f, 0.08f, 0.32f}, hair, Material::Plain);
        p.Add(MeshId::Cube, {0, 1.75f, 0.2f}, {0.28f, 0.03f, 0.14f}, hair, Material::Plain);
        // Minus swing moves each arm against the leg on its side, by up to 30.4 degrees.
        for (float k : {-1.0f, 1.0f})
            p.Limb({k * 0.29f, 1.42f, 0}, Quat::AngleAxis(-swing * k * 0.8f, Vec3::Right()), {0, -0.3f, 0},
                   {0.13f, 0.6f, 0.15f}, shirt);
    }
}

// Marks the trigger volume with a glowing pad and a beam, plus painted lines for parking or a
// floating diamond for other spots. Object has already made sure that there is a trigger box.
void SceneCollector::Spot(const GameObject& go, const Mat4& m, const Renderable* r, bool parking,
                          DrawLists& out) {
    const BoxCollider* box = TriggerBox(go);
    Vec3 size = box->Size(), centre = box->Center();
    Vec3 colour = parking ? Vec3{0.15f, 0.85f, 0.25f} : Vec3{0.3f, 0.9f, 0.9f};
    if (r) colour = Rgb(r->color);
    // Taken from the box's place and size, so it stays the same from frame to frame while spots of
    // different layout differ.
    float seed = Hash1(centre.x + size.z);
    Parts p{m, out};
    // Slightly above the bottom of the trigger, to keep the pad off the ground surface.
    float floorY = centre.y - size.y * 0.5f + 0.06f;
    p.Add(MeshId::Cube, {centre.x, floorY, centre.z}, {size.x, 0.04f, size.z}, colour, Material::Pad, 0.7f,
          Quat::Identity(), 0, seed);
    // A tall trigger still gets a beam no higher than 3.
    float beam = std::min(size.y, 3.0f);
    p.Add(MeshId::Cube, {centre.x, floorY + beam * 0.5f, centre.z}, {size.x, beam, size.z}, colour,
          Material::Beam, 0.55f, Quat::Identity(), 0, seed);
    if (parking) {
        // A painted frame and a big P.
        const Vec3 white{0.95f, 0.95f, 0.93f};
        // The pad's top is 0.02 above floorY and the paint's underside 0.025, so the lines lie on
        // it without sharing a plane.
        float y = floorY + 0.03f;
        for (float k : {-1.0f, 1.0f}) {
            p.Add(MeshId::Cube, {centre.x + k * (size.x * 0.5f - 0.08f), y, centre.z}, {0.14f, 0.01f, size.z},
                  white, Material::Marking);
            p.Add(MeshId::Cube, {centre.x, y, centre.z + k * (size.z * 0.5f - 0.08f)}, {size.x, 0.01f, 0.14f},
                  white, Material::Marking);
        }
        // The P is four strokes sized by half the shorter side: a stem, two bars and a short
        // stroke joining them on the right. Its top points to +Z. On a 6 by 8 spot s is 3 and the
        // stem is 3.6 long.
        float s = std::min(size.x, size.z) * 0.5f;
        Vec3 c{centre.x - s * 0.2f, y, centre.z};
        p.Add(MeshId::Cube, c + Vec3{-s * 0.3f, 0, 0}, {s * 0.16f, 0.01f, s * 1.2f}, white,
              Material::Marking);
        p.Add(MeshId::Cube, c + Vec3{0.0f, 0, s * 0.52f}, {s * 0.6f, 0.01f, s * 0.16f}, white,
              Material::Marking);
        p.Add(MeshId::Cube, c + Vec3{0.0f, 0, 0.0f}, {s * 0.6f, 0.01f, s * 0.16f}, white, Material::Marking);
        p.Add(MeshId::Cube, c + Vec3{s * 0.3f, 0, s * 0.26f}, {s * 0.16f, 0.01f, s * 0.6f}, white,
              Material::Marking);
    } else {
        // A turning, bobbing diamond above errand and return spots.
        float bob = std::sin(time_ * 2.5f + seed * 6) * 0.15f;
        // The cube is first tilted onto a corner, then turned about the vertical, one turn in 4
        // seconds.
        Quat spin = Quat::AngleAxis(time_ * 90.0f, Vec3::Up()) * Quat::Euler(45, 0, 45);
        p.Add(MeshId::Cube, {centre.x, floorY + 2.3f + bob, centre.z}, {0.55f, 0.55f, 0.55f}, colour,
              Material::Glow, 1, spin, 0.6f, seed);
    }
}

void SceneCollector::GangZone(const GameObject& go, const Mat4& m, DrawLists& out) {
    const BoxCollider* box = TriggerBox(go);
    Vec3 size = box->Size(), centre = box->Center();
    Vec3 world = m.Point(centre);
    // On the ground whatever height the volume has: just above the pavements.
    Mat4 flat = Mat4::Translate({world.x, 0.17f, world.z});
    Parts p{flat, out};
    const Vec3 red{0.9f, 0.12f, 0.1f};
    p.Add(MeshId::Cube, {}, {size.x, 0.02f, size.z}, red, Material::Pad, 0.22f);
    // The strips are centred on the border, half inside and half outside the zone.
    for (float k : {-1.0f, 1.0f}) {
        p.Add(MeshId::Cube, {k * size.x * 0.5f, 0.01f, 0}, {0.4f, 0.02f, size.z}, red, Material::Glow, 0.55f);
        p.Add(MeshId::Cube, {0, 0.01f, k * size.z * 0.5f}, {size.x, 0.02f, 0.4f}, red, Material::Glow, 0.55f);
    }
}

void SceneCollector::Blast(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out) {
    Vec3 size = r ? r->size : Vec3{3, 3, 3};
    Vec3 off = r ? r->offset : Vec3{};
    float s = std::max({size.x, size.y, size.z});
    // Derived from the object's address, so it holds for the object's lifetime and lets blasts
    // side by side differ.
    float seed = Hash1(float(reinterpret_cast<uintptr_t>(&go) % 1000));
    Parts p{m, out};
    float t = time_ * 1.0f + seed * 10;
    // The core pulses between 0.48 and 0.72 of s, inside a see-through shell that moves between
    // 0.9 and 1.1 at a slower rate.
    p.Add(MeshId::Sphere, off, Vec3{1, 1, 1} * (s * (0.6f + 0.12f * std::sin(t * 9))), {1.0f, 0.9f, 0.45f},
          Material::Glow, 1, Quat::Identity(), 0.8f, seed);
    p.Add(MeshId::Sphere, off, Vec3{1, 0.85f, 1} * (s * (1.0f + 0.1f * std::sin(t * 6 + 1))),
          {1.0f, 0.45f, 0.1f}, Material::Glow, 0.55f, Quat::Identity(), 0.8f, seed);
    for (int i = 0; i < 4; ++i) {
        // Each puff runs from 0 to 1 in about 2.2 seconds, a quarter cycle apart from the next. It
        // rises and grows on the way and its alpha reaches 0 as k wraps, so the jump back to the
        // start isn't seen.
        float k = std::fmod(t * 0.45f + float(i) * 0.25f, 1.0f);
        Vec3 at = off + Vec3{std::sin(float(i) * 2.1f) * s * 0.3f, s * (0.3f + k * 1.6f),
                             std::cos(float(i) * 1.7f) * s * 0.3f};
        p.Add(MeshId::Sphere, at, Vec3{1, 1, 1} * (s * (0.5f + k * 0.8f)),
              Vec3{0.2f, 0.19f, 0.18f} * (1.3f - k * 0.5f), Material::Plain, 0.55f * (1 - k));
    }
}

void SceneCollector::Flash(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out) {
    Vec3 size = r ? r->size : Vec3{0.3f, 0.3f, 0.3f};
    Vec3 off = r ? r->offset : Vec3{};
    float s = std::max({size.x, size.y, size.z});
    // From 0.6 up to 1.4, new with each Collect. The remainders keep the hash input small, where a
    // float still tells neighbouring frames apart.
    float flicker = 0.6f + 0.8f * Hash1(float(frame_ % 997) + float(reinterpret_cast<uintptr_t>(&go) % 89));
    Parts p{m, out};
    // A hot core, a streak along the barrel and a turning star of rays, all flickering frame to frame.
    p.Add(MeshId::Sphere, off, Vec3{1, 1, 1} * (s * 0.55f * flicker), {1.0f, 0.95f, 0.7f}, Material::Glow,
          0.95f);
    // Shifted forward by half of s, so with a length of 1.6 it reaches 1.3 ahead of the centre and
    // 0.3 behind, along +Z.
    p.Add(MeshId::Cube, off + Vec3{0, 0, s * 0.5f * flicker}, Vec3{0.22f, 0.22f, 1.6f} * (s * flicker),
          {1.0f, 0.72f, 0.25f}, Material::Glow, 0.75f);
    // Two bars at right angles make four rays. The star turns 37 degrees per frame, and wrapping
    // at 180 is invisible because a bar looks the same after half a turn.
    for (int i = 0; i < 2; ++i)
        p.Add(MeshId::Cube, off, Vec3{1.3f, 0.1f, 0.1f} * (s * flicker), {1.0f, 0.82f, 0.35f}, Material::Glow,
              0.7f, Quat::AngleAxis(float(frame_ * 37 % 180) + float(i) * 90.0f, Vec3::Forward()));
}

void SceneCollector::MoneyBag(const Mat4& m, const Renderable& r, DrawLists& out) {
    Parts p{m, out};
    const Vec3 gold{0.95f, 0.78f, 0.25f};
    // The band is 4% wider and deeper than the bag, so it shows on the sides.
    p.Add(MeshId::Cube, r.offset, {r.size.x * 1.04f, r.size.y * 0.18f, r.size.z * 1.04f}, gold,
          Material::Metal);
    // The handle runs from 0.5 to 0.7 of the height above the centre, so it stands exactly on top
    // of the box.
    p.Add(MeshId::Cube, r.offset + Vec3{0, r.size.y * 0.6f, 0}, {r.size.x * 0.5f, r.size.y * 0.2f, 0.05f},
          {0.2f, 0.3f, 0.15f}, Material::Plain);
}

void SceneCollector::Shape(const Mat4& m, const Renderable& r, DrawLists& out) {
    Parts p{m, out};
    Vec3 colour = Rgb(r.color);
    // A "glowing" dark object is a plain dark part (a gun barrel), not a light.
    bool glow = r.glow && !IsDark(r.color);
    // A dark colour with the glow flag becomes Metal; without the flag it is Plain like other
    // colours.
    Material mat = glow ? Material::Glow : (IsDark(r.color) && r.glow ? Material::Metal : Material::Plain);
    float alpha = r.color.a;
    float pulse = glow ? 0.3f : 0;
    switch (r.shape) {
    case cv::Shape::Box:
        p.Add(MeshId::Cube, r.offset, r.size, colour, mat, alpha, Quat::Identity(), pulse);
        break;
    case cv::Shape::Sphere:
        p.Add(MeshId::Sphere, r.offset, r.size, colour, mat, alpha, Quat::Identity(), pulse);
        break;
    case cv::Shape::Cylinder:
        p.Add(MeshId::Cylinder, r.offset, r.size, colour, mat, alpha, Quat::Identity(), pulse);
        break;
    case cv::Shape::Disc:
        // A disc given no height still gets a thickness of 0.01, so it doesn't collapse to a flat
        // sheet.
        p.Add(MeshId::Cylinder, r.offset, {r.size.x, std::max(0.01f, r.size.y), r.size.z}, colour, mat,
              alpha);
        break;
    case cv::Shape::Capsule: {
        // The round ends take up the larger width and the cylinder gets the rest. A size of 0.5 by
        // 1.8 by 0.5 gives a body of 1.3 with spheres at 0.65 either way. If the height is less
        // than the width, the body is 0 and both spheres sit at the centre.
        float d = std::max(r.size.x, r.size.z);
        float body = std::max(0.0f, r.size.y - d);
        p.Add(MeshId::Cylinder, r.offset, {r.size.x, body, r.size.z}, colour, mat, alpha);
        for (float k : {-1.0f, 1.0f})
            p.Add(MeshId::Sphere, r.offset + Vec3{0, k * body * 0.5f, 0}, {r.size.x, d, r.size.z}, colour,
                  mat, alpha);
        break;
    }
    case cv::Shape::Wheel: {
        // The tyre ignores the glow flag. Rim and spokes are a little wider along the axle, so
        // they show on both faces.
        p.Add(MeshId::Wheel, r.offset, r.size, colour, Material::Plain, alpha);
        // Rim and spokes, so the turning shows.
        p.Add(MeshId::Wheel, r.offset, {r.size.x * 1.04f, r.size.y * 0.6f, r.size.z * 0.6f},
              {0.62f, 0.63f, 0.66f}, Material::Metal);
        // Each bar passes through the axle, so three of them 60 degrees apart give six spokes.
        for (int i = 0; i < 3; ++i)
            p.Add(MeshId::Cube, r.offset, {r.size.x * 1.08f, r.size.y * 0.56f, r.size.z * 0.1f},
                  {0.3f, 0.3f, 0.32f}, Material::Metal, 1, Quat::AngleAxis(float(i) * 60.0f, Vec3::Right()));
        break;
    }
    }
}

} // namespace cv::render
