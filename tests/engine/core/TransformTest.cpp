// World poses read through a chain of parents stay right after any change anywhere in the chain (they are
// kept between changes), checked against a pose worked out from the local values alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace cv;

namespace {

struct Pose {
    Vec3 p;
    Quat q;
};

// From the locals up the chain, without the transform's own world-pose code.
Pose Reference(const Transform& t) {
    Pose local{t.LocalPosition(), t.LocalRotation()};
    const Transform* parent = t.Parent();
    if (!parent) return local;
    // Scale applies level by level: walk the chain from the parent upward.
    Vec3 point = local.p;
    for (const Transform* a = parent; a; a = a->Parent())
        point = a->LocalRotation() * point.Scaled(a->LocalScale()) + a->LocalPosition();
    Quat q = local.q;
    for (const Transform* a = parent; a; a = a->Parent())
        q = (a->LocalRotation() * q).Normalized();
    return {point, q};
}

void ExpectPose(const Transform& t, const std::string& step) {
    Pose want = Reference(t);
    Vec3 p = t.Position();
    Quat q = t.Rotation();
    EXPECT_NEAR(p.x, want.p.x, 1e-4f) << step;
    EXPECT_NEAR(p.y, want.p.y, 1e-4f) << step;
    EXPECT_NEAR(p.z, want.p.z, 1e-4f) << step;
    EXPECT_NEAR(std::fabs(Dot(q, want.q)), 1.0f, 1e-5f) << step;
}

} // namespace

TEST(Transform, AChildsWorldPoseFollowsEveryChangeUpItsChain) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine engine(o);
    Transform *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        GameObject* r = s.CreateObject("root");
        GameObject* m = s.CreateObject("mid", r);
        GameObject* l = s.CreateObject("leaf", m);
        GameObject* x = s.CreateObject("other");
        root = &r->transform();
        mid = &m->transform();
        leaf = &l->transform();
        other = &x->transform();
    });
    ASSERT_TRUE(root && mid && leaf && other);
    mid->SetLocalPosition({1, 2, 3});
    leaf->SetLocalPosition({0, 0, 2});
    other->SetPositionAndRotation({-5, 0, 4}, Quat::Euler(0, 90, 0));

    struct Step {
        std::string name;
        std::function<void()> change;
    };
    std::vector<Step> steps = {
        {"root moves",
         [&] {
             root->SetLocalPosition({10, 0, -3});
         }},
        {"root turns", [&] { root->SetRotation(Quat::Euler(0, 45, 0)); }},
        {"mid turns on its own axes",
         [&] {
             mid->Rotate({0, 30, 10});
         }},
        {"root scales",
         [&] {
             root->SetLocalScale({2, 1, 0.5f});
         }},
        {"leaf set in world space",
         [&] {
             leaf->SetPosition({3, 3, 3});
         }},
        {"mid turned about a world point",
         [&] {
             mid->RotateAround({0, 0, 0}, {0, 1, 0}, 75);
         }},
        {"root written by the simulation",
         [&] {
             root->SetWorldPoseFromSimulation({1, 1, 1}, Quat::Euler(10, 0, 0));
         }},
        {"mid moved under another parent", [&] { mid->SetParent(other); }},
        {"the new parent moves",
         [&] {
             other->SetLocalPosition({0, 5, 0});
         }},
        {"the old parent moves (no effect)",
         [&] {
             root->SetLocalPosition({-50, 0, 0});
         }},
        {"mid taken out to the top", [&] { mid->SetParent(nullptr); }},
    };
    for (const Step& s : steps) {
        // Read before and after the change: a kept pose must not outlive the change.
        ExpectPose(*leaf, "before: " + s.name);
        s.change();
        ExpectPose(*leaf, s.name);
        ExpectPose(*mid, s.name);
    }
    // Keeping the world pose on a re-parent means the object did not jump.
    Vec3 was = mid->Position();
    mid->SetParent(root, true);
    EXPECT_NEAR(Distance(mid->Position(), was), 0.0f, 1e-3f);
    ExpectPose(*leaf, "re-parented keeping the pose");
}
