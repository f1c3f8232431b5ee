// Bodies: gravity, the kinematic switch, frozen rotation, velocities and forces, teleports by transform,
// the centre of mass, and the registry's view of a body.
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

using PhysicsBodies = PhysicsScene;

// These tests build a small scene, advance it in steps of 0.02 s and compare what the transform
// and the Rigidbody report with values worked out by hand. Data runs both ways: the simulation
// writes a moving body's pose to its transform, and a transform written by the test has to reach
// the body. Several checks read or cast a ray straight after a setter, with no step between, so
// those changes must show at once. The last tests go through the registry and through a collider
// added while the scene is already running.
TEST_F(PhysicsBodies, ADynamicBodyFallsAndRestsOnTheGround) {
    GameObject* box = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        box = Box(s, "Crate", {0, 20, 0}, {1, 1, 1});
        Body(box);
    });
    Steps(50);
    Rigidbody* rb = box->GetComponent<Rigidbody>();
    // One second of free fall (semi-implicit Euler at 0.02 s: 9.81 * 0.02^2 * 50 * 51 / 2).
    EXPECT_NEAR(box->transform().Position().y, 20 - 5.003f, 0.05f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 0.05f);
    // Falling the 19.5 m to rest takes about 2 s, and the 200 steps so far make 4 s, which leaves
    // about 2 s to settle.
    Steps(150);
    // The ground's top is at y 0, so a box of height 1 rests with its centre at 0.5.
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb->Velocity().Length(), 0, 0.05f);
}

TEST_F(PhysicsBodies, AKinematicBodyStaysUnderGravityAndMovesWithItsTransform) {
    GameObject *holder = nullptr, *box = nullptr;
    Build([&](Scene& s) {
        holder = s.CreateObject("Holder");
        box = Box(s, "Crate", {0, 5, 0}, {1, 1, 1}, false, "Untagged", holder);
        Body(box, true);
    });
    Steps(50);
    EXPECT_EQ(box->transform().Position(), (Vec3{0, 5, 0}));
    RaycastHit hit;
    // No step runs between this write and the ray, so the query itself must already see the new
    // pose.
    box->transform().SetPosition({10, 5, 0});
    ASSERT_TRUE(Physics::Raycast({10, 20, 0}, {0, -1, 0}, 100, hit)) << "the body moved with the transform";
    EXPECT_EQ(hit.gameObject, box);
    // The holder stood at the origin, so the box keeps its local (10, 5, 0) and lands at (10, 5,
    // 30).
    holder->transform().SetPosition({0, 0, 30}); // a parent's move carries the body too
    ASSERT_TRUE(Physics::Raycast({10, 20, 30}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.gameObject, box);
    // The place the box has left must be empty; a hit here would mean a stale pose is still being
    // queried.
    EXPECT_FALSE(Physics::Raycast({10, 20, 0}, {0, -1, 0}, 100));
    Steps(10);
    EXPECT_EQ(box->transform().Position(), (Vec3{10, 5, 30}));
}

TEST_F(PhysicsBodies, SwitchingKinematicOffLetsItFallAndOnAgainHoldsIt) {
    GameObject* box = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        box = Box(s, "Van", {0, 10, 0}, {2, 1, 4});
        Body(box, true);
    });
    Steps(10);
    Rigidbody* rb = box->GetComponent<Rigidbody>();
    rb->SetKinematic(false);
    // Half a second of fall covers 9.81 * 0.02^2 * 25 * 26 / 2 = 1.28 m, so y is near 8.72, under
    // the limit of 9 and still far above the ground.
    Steps(25);
    float y = box->transform().Position().y;
    EXPECT_LT(y, 9);
    rb->SetKinematic(true);
    // The fall speed must be dropped by the switch itself, since no step has run since.
    EXPECT_EQ(rb->Velocity(), (Vec3{}));
    Steps(25);
    EXPECT_FLOAT_EQ(box->transform().Position().y, y);
}

TEST_F(PhysicsBodies, FrozenRotationKeepsATiltedBoxFromTurning) {
    // The free run is the control: it shows that this drop does turn a box, so the frozen run's
    // small angle means something.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        GameObject* box = nullptr;
        Build([&](Scene& s) {
            Ground(s);
            box = Box(s, "Crate", {0, 3, 0}, {1, 1, 1});
            // The tilt is set before the body is added, so the body starts out with it. At 35
            // degrees, short of the 45 degree balance point, a free box drops back onto a face.
            box->transform().SetRotation(Quat::Euler(0, 0, 35));
            Body(box)->SetFreezeRotation(frozen);
        });
        Steps(100);
        float turned = Angle(box->transform().Rotation(), Quat::Euler(0, 0, 35));
        if (frozen)
            EXPECT_LT(turned, 0.01f);
        else
            EXPECT_GT(turned, 20.0f) << "a box on its edge topples";
    }
}

TEST_F(PhysicsBodies, VelocityAndForcesMoveAFreeBody) {
    GameObject* ball = nullptr;
    Build([&](Scene& s) {
        ball = s.CreateObject("Ball");
        ball->AddComponent<SphereCollider>();
        Body(ball, false, 2)->SetUseGravity(false);
    });
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    rb->SetVelocity({3, 0, 0});
    Steps(50);
    EXPECT_NEAR(ball->transform().Position().x, 3, 1e-3f);
    // Stops the drift along x, so that the push along z starts from rest.
    rb->SetVelocity({});
    // The force is added again before each step because it acts for one step only: 4 / 2 * 0.02 =
    // 0.04 m/s a step, and 50 steps give 2 m/s.
    for (int i = 0; i < 50; ++i) {
        rb->AddForce({0, 0, 4}); // 2 m/s^2 on 2 kg, for one second
        Steps(1);
    }
    EXPECT_NEAR(rb->Velocity().z, 2, 1e-3f);
    // This mode ignores the 2 kg and needs no step: -2 cancels the 2 m/s at once.
    rb->AddForce({0, 0, -2}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->Velocity().z, 0, 1e-3f);
    rb->SetAngularVelocity({0, 1, 0});
    Steps(50);
    EXPECT_NEAR(rb->AngularVelocity().y, 1, 0.1f);
    // One radian per second for one second is about 57 degrees; the limit of 40 leaves room for
    // some slowing.
    EXPECT_GT(Angle(ball->transform().Rotation(), Quat::Identity()), 40);
}

TEST_F(PhysicsBodies, WritingTheTransformOfAMovingBodyTeleportsIt) {
    GameObject* ball = nullptr;
    Build([&](Scene& s) {
        ball = s.CreateObject("Ball");
        ball->AddComponent<SphereCollider>();
        Body(ball)->SetUseGravity(false);
    });
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    int teleports = 0;
    float moved = 0;
    rb->onTeleported = [&](float m) {
        ++teleports;
        moved = m;
    };
    rb->SetVelocity({0, 0, 5});
    // Ten steps at 5 m/s move the ball 0.1 m each, to z 1.
    Steps(10);
    EXPECT_EQ(teleports, 0) << "its own moves are no teleports";
    ball->transform().SetPosition({0, 0, 100});
    Steps(1);
    EXPECT_EQ(teleports, 1);
    // From z 1 to z 100 is 99, not the 100 that measuring from the starting point would give.
    EXPECT_NEAR(moved, 100.0f - 0.1f * 10, 1e-3f) << "measured from where the simulation had it";
    // The velocity survives the teleport, so the same step carries the ball another 0.1 m.
    EXPECT_NEAR(ball->transform().Position().z, 100.1f, 1e-3f);
}

TEST_F(PhysicsBodies, AShiftedCentreOfMassKeepsTheObjectWhereItsCollidersRest) {
    GameObject* box = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        box = s.CreateObject("Van");
        box->transform().SetPosition({0, 3, 0});
        box->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{2, 1, 4});
        // This point is 0.4 below and 0.2 ahead of the collider's centre. The transform must go on
        // reporting the object's origin, not the centre of mass the simulation turns it about.
        Body(box)->SetCenterOfMass({0, 0.6f, 0.2f});
    });
    Steps(150);
    // The box's bottom (1 - 0.5 above the origin) rests on the ground.
    EXPECT_NEAR(box->transform().Position().y, -0.5f, 0.03f);
    EXPECT_NEAR(box->transform().Position().z, 0, 0.01f);
    // The centre of mass is 0.2 off the middle of a base reaching 2 m each way, so the box has no
    // reason to tip.
    EXPECT_LT(Angle(box->transform().Rotation(), Quat::Identity()), 0.5f);
}

TEST_F(PhysicsBodies, TheRegistryReadsAndWritesIsKinematicAndVelocity) {
    GameObject* ball = nullptr;
    Build([&](Scene& s) {
        ball = s.CreateObject("Ball");
        ball->AddComponent<SphereCollider>();
        Body(ball)->SetUseGravity(false);
    });
    Rigidbody& rb = *ball->GetComponent<Rigidbody>();
    std::string err;
    ASSERT_TRUE(Registry::Set(rb, "velocity", Value(Vec3{1, 2, 3}), &err)) << err;
    Value v;
    ASSERT_TRUE(Registry::Get(rb, "velocity", v));
    ASSERT_TRUE(v.IsArray());
    EXPECT_DOUBLE_EQ(v.AsArray()[2].AsNumber(), 3);
    ASSERT_TRUE(Registry::Set(rb, "isKinematic", Value(true), &err)) << err;
    EXPECT_TRUE(rb.IsKinematic());
    ASSERT_TRUE(Registry::Get(rb, "isKinematic", v));
    // The type is tested first because std::get throws when the variant holds something else.
    EXPECT_EQ(v.IsBool() && std::get<bool>(v.v), true);
    // A number is no bool, so the write must be refused rather than converted.
    EXPECT_FALSE(Registry::Set(rb, "isKinematic", Value(3.5), &err));
}

TEST_F(PhysicsBodies, AColliderAddedUnderABodyJoinsItAndLeavesItWhenTheBodyGoes) {
    GameObject *van = nullptr, *bumper = nullptr;
    Build([&](Scene& s) {
        van = Box(s, "Van", {0, 10, 0}, {2, 1, 4});
        Body(van, true);
    });
    Steps(1);
    bumper = scene->CreateObject("Bumper", van);
    bumper->transform().SetLocalPosition({0, 0, 3});
    auto* box = bumper->AddComponent<BoxCollider>(Vec3{}, Vec3{2, 0.5f, 0.5f});
    // Joining happens as the component is added, without waiting for a step.
    EXPECT_EQ(box->AttachedRigidbody(), van->GetComponent<Rigidbody>());
    van->GetComponent<Rigidbody>()->SetEnabled(false);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    RaycastHit hit;
    // The van's own box ends at z 2, so a ray down at z 3 can meet only the bumper, which covers z
    // 2.75 to 3.25.
    ASSERT_TRUE(Physics::Raycast({0, 20, 3}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider, box) << "now a fixed collider of its own";
    EXPECT_EQ(hit.rigidbody, nullptr);
}

} // namespace
