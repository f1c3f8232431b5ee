// Fixed solids that scripts move (traffic cars) stay out of Bullet's world while no dynamic body is near,
// and nothing that can see them notices: bodies still hit them, rays and sweeps still meet them, triggers
// still report them. Near the edge of the band a car does not go in and out.
#include <random>

#include "engine/physics/Obb.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

using PhysicsMovedSolids = PhysicsScene;

constexpr Vec3 kCarSize{2, 1.5f, 4.3f};

// Moves the car a little each step, as a path follower does.
void Nudge(GameObject* car, Vec3 by) {
    car->transform().SetPosition(car->transform().Position() + by);
}

TEST_F(PhysicsMovedSolids, AFarCarLeavesBulletAndANearOneStaysIn) {
    GameObject *van = nullptr, *nearCar = nullptr, *farCar = nullptr, *parked = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        van = Box(s, "Van", {0, 1, 0}, {2, 2, 5});
        Body(van, false, 1500);
        nearCar = Box(s, "Near", {4, 0.75f, 0}, kCarSize, false, "traffic");
        farCar = Box(s, "Far", {60, 0.75f, 0}, kCarSize, false, "traffic");
        parked = Box(s, "Parked", {80, 0.75f, 0}, kCarSize, false, "traffic");
    });
    Steps(2);
    // Before they move, cars are plain fixed solids in Bullet.
    EXPECT_TRUE(farCar->GetComponent<Collider>()->InSimulation());
    for (int i = 0; i < 5; ++i) {
        Nudge(nearCar, {0, 0, 0.01f});
        Nudge(farCar, {0, 0, 0.01f});
        Steps(1);
    }
    EXPECT_TRUE(nearCar->GetComponent<Collider>()->InSimulation());
    EXPECT_FALSE(farCar->GetComponent<Collider>()->InSimulation());
    EXPECT_TRUE(parked->GetComponent<Collider>()->InSimulation()) << "a solid that never moved stays";
    EXPECT_EQ(World().SimulatedMoverCount(), 1u);

    // Without a dynamic body nothing is near: the van parked on its kinematic body lets every car go.
    van->GetComponent<Rigidbody>()->SetKinematic(true);
    Nudge(nearCar, {0, 0, 0.01f});
    Steps(1);
    EXPECT_FALSE(nearCar->GetComponent<Collider>()->InSimulation());
    EXPECT_EQ(World().SimulatedMoverCount(), 0u);
}

// A car creeping back and forth over the edge of the band goes in once and stays in until it is well away.
TEST_F(PhysicsMovedSolids, ACarAtTheEdgeOfTheBandDoesNotFlicker) {
    GameObject *van = nullptr, *car = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        van = Box(s, "Van", {0, 1, 0}, {2, 2, 5});
        Body(van, false, 1500);
        car = Box(s, "Car", {30, 0.75f, 0}, kCarSize, false, "traffic");
    });
    Collider* c = car->GetComponent<Collider>();
    // In from far away, then to and fro over a few metres, as a queue of traffic edges forward.
    int changes = 0;
    bool was = c->InSimulation();
    auto step = [&](float x) {
        car->transform().SetPosition({x, 0.75f, 0});
        Steps(1);
        changes += c->InSimulation() != was;
        was = c->InSimulation();
    };
    for (float x = 30; x > 4; x -= 0.3f)
        step(x);
    ASSERT_TRUE(c->InSimulation());
    const uint64_t wakes = World().MoverWakes();
    for (int round = 0; round < 20; ++round)
        for (float x : {4.0f, 6.0f, 8.0f, 10.0f, 8.0f, 6.0f})
            step(x);
    EXPECT_TRUE(c->InSimulation());
    EXPECT_EQ(World().MoverWakes(), wakes);
    for (float x = 10; x < 40; x += 0.3f)
        step(x);
    EXPECT_FALSE(c->InSimulation());
    EXPECT_EQ(changes, 3) << "out when it first moves, in once near the van, out once far away";
}

// A body driving at a car that is out of Bullet meets it as a solid: contact, and no passing through.
TEST_F(PhysicsMovedSolids, ABodyDrivingAtAFarCarStillHitsIt) {
    GameObject *ball = nullptr, *car = nullptr;
    EventLog* log = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        ball = s.CreateObject("Ball");
        ball->transform().SetPosition({0, 0.8f, 0});
        ball->AddComponent<SphereCollider>(Vec3{}, 0.5f);
        log = ball->AddComponent<EventLog>();
        Body(ball, false, 50)->SetUseGravity(false);
        car = Box(s, "Car", {0, 0.75f, 60}, kCarSize, false, "traffic");
    });
    Nudge(car, {0, 0, 0.01f});
    Steps(2);
    ASSERT_FALSE(car->GetComponent<Collider>()->InSimulation());
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 25});
    for (int i = 0; i < 150 && log->Count("contact Car") == 0; ++i) {
        Nudge(car, {0, 0, 0.001f});
        Steps(1);
    }
    EXPECT_EQ(log->Count("contact Car"), 1);
    EXPECT_LT(ball->transform().Position().z, car->transform().Position().z - 2);
}

// Queries against a car (a box) and a ball (a sphere, which goes to Bullet's own shape tests) out of Bullet
// give what the same queries give against the same shapes in Bullet: never-moved fixed copies 100 m to the
// side are the reference.
TEST_F(PhysicsMovedSolids, RaysSweepsAndOverlapsMeetACarOutOfBulletAsInIt) {
    GameObject *car = nullptr, *ball = nullptr;
    const Vec3 side{100, 0, 0};
    const Quat turn = Quat::Euler(0, 35, 0);
    auto sphere = [](Scene& s, const std::string& name, Vec3 at) {
        GameObject* b = s.CreateObject(name);
        b->transform().SetPosition(at);
        b->AddComponent<SphereCollider>(Vec3{}, 0.6f);
        return b;
    };
    Build([&](Scene& s) {
        car = Box(s, "Car", {0, 2, -1}, kCarSize, false, "traffic");
        Box(s, "Reference", side + Vec3{0, 2, 0}, kCarSize)->transform().SetRotation(turn);
        car->transform().SetRotation(turn);
        ball = sphere(s, "Ball", {0, 2, 9});
        sphere(s, "Reference ball", side + Vec3{0, 2, 10});
    });
    Steps(2);
    car->transform().SetPosition({0, 2, 0}); // moved: now a traffic car
    ball->transform().SetPosition({0, 2, 10});
    Steps(2);
    ASSERT_FALSE(car->GetComponent<Collider>()->InSimulation());
    ASSERT_FALSE(ball->GetComponent<Collider>()->InSimulation());

    struct Cast {
        Vec3 from, dir;
        float radius; // 0: a ray
    };
    const Cast casts[] = {
        {{-10, 2, 0}, {1, 0, 0}, 0},           {{0, 12, 0.5f}, {0, -1, 0}, 0},
        {{3, 2.5f, -9}, {-0.2f, 0, 1}, 0},     {{-10, 2, 0.3f}, {1, 0, 0}, 0.4f},
        {{5, 9, 5}, {-0.5f, -1, -0.5f}, 0.3f}, {{0, 2, 0}, {1, 0, 0}, 0},
        {{-10, 7, 0}, {1, 0, 0}, 0},           {{-10, 3.6f, 0}, {1, 0, 0}, 0.5f},
        {{-10, 2.2f, 10}, {1, 0, 0}, 0},       {{0.5f, 9, 10}, {0, -1, 0}, 0.3f},
    };
    int hits = 0;
    for (const Cast& k : casts) {
        RaycastHit a, b;
        bool hitA = k.radius > 0 ? Physics::SphereCast(k.from, k.radius, k.dir, 30, a)
                                 : Physics::Raycast(k.from, k.dir, 30, a);
        bool hitB = k.radius > 0 ? Physics::SphereCast(k.from + side, k.radius, k.dir, 30, b)
                                 : Physics::Raycast(k.from + side, k.dir, 30, b);
        ASSERT_EQ(hitA, hitB) << k.from.x << " " << k.from.y << " " << k.from.z;
        if (!hitA) continue;
        ++hits;
        EXPECT_TRUE(a.gameObject == car || a.gameObject == ball);
        EXPECT_NEAR(a.distance, b.distance, 1e-3f);
        EXPECT_NEAR(Distance(a.point + side, b.point), 0, 1e-3f);
        EXPECT_NEAR(Distance(a.normal, b.normal), 0, 1e-3f);
    }
    EXPECT_GE(hits, 7);
    // A ray that starts inside the car does not meet it, as in Bullet (case 6 above).
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {1, 0, 0}, 1.5f));

    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapBox({1.2f, 2, 0}, {0.5f, 0.5f, 0.5f}, Quat{}, found), 1);
    EXPECT_EQ(found, (std::vector<Collider*>{car->GetComponent<Collider>()}));
    EXPECT_EQ(Physics::OverlapBox({3.5f, 2, -3}, {0.5f, 0.5f, 0.5f}, Quat{}, found), 0);

    // Gone with its object: no query meets it any more.
    car->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({-10, 2, 0}, {1, 0, 0}, 30));
    EXPECT_EQ(Physics::OverlapBox({1.2f, 2, 0}, {0.5f, 0.5f, 0.5f}, Quat{}, found), 0);
}

// A trigger that names its tags reports only solids with them, to neither side.
TEST_F(PhysicsMovedSolids, AZoneThatNamesItsTagsReportsOnlyThose) {
    EventLog *zone = nullptr, *walker = nullptr;
    GameObject* car = nullptr;
    Build([&](Scene& s) {
        GameObject* z = Box(s, "Zone", {0, 1, 0}, {4, 2, 4}, true);
        z->GetComponent<Collider>()->SetReportedTags({"Player", "traffic"});
        zone = z->AddComponent<EventLog>();
        car = Box(s, "Car", {1, 1, 0}, kCarSize, false, "traffic");
        GameObject* w = Box(s, "Walker", {-1, 1, 0}, {0.5f, 2, 0.5f}, false, "Untagged");
        Body(w, true);
        walker = w->AddComponent<EventLog>();
    });
    Nudge(car, {0, 0, 0.01f});
    Steps(2);
    EXPECT_EQ(zone->Inside("Car"), 1);
    EXPECT_EQ(zone->Count("enter Walker"), 0);
    EXPECT_TRUE(walker->events.empty());
}

// A town of cars out of Bullet, against the same boxes left in it (far off to the side): every ray, long or
// short, along an axis or slanted, meets the same box at the same distance after the cars have moved again.
TEST_F(PhysicsMovedSolids, ManyCarsOutOfBulletMeetRaysAsTheSameBoxesInBullet) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-40, 40), height(0, 6), yaw(0, 360), unit(-1, 1);
    const Vec3 side{0, 0, 2000};
    std::vector<GameObject*> cars, refs;
    Build([&](Scene& s) {
        for (int i = 0; i < 120; ++i) {
            cars.push_back(Box(s, "Car" + std::to_string(i), {pos(rng), height(rng), pos(rng)}, kCarSize));
            refs.push_back(Box(s, "Ref" + std::to_string(i), side, kCarSize));
        }
    });
    World().SetTriggerCellSize(3); // rays cross many cells
    int hits = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < cars.size(); ++i) {
            Vec3 at{pos(rng), height(rng), pos(rng)};
            Quat q = Quat::Euler(0, yaw(rng), 0);
            cars[i]->transform().SetPositionAndRotation(at, q);
            refs[i]->transform().SetPositionAndRotation(at + side, q);
        }
        Steps(2);
        ASSERT_EQ(World().SimulatedMoverCount(), 0u);
        for (int k = 0; k < 300; ++k) {
            Vec3 from{pos(rng) * 1.5f, height(rng) * 2, pos(rng) * 1.5f};
            Vec3 dir{unit(rng), unit(rng) * 0.3f, unit(rng)};
            if (k % 10 == 0) dir = {0, 0, 1};
            if (k % 10 == 1) dir = {-1, 0, 0};
            if (k % 10 == 2) dir = {0, -1, 0};
            float reach = k % 3 == 0 ? 200.0f : 15.0f;
            RaycastHit a, b;
            bool hitA = Physics::Raycast(from, dir, reach, a);
            bool hitB = Physics::Raycast(from + side, dir, reach, b);
            ASSERT_EQ(hitA, hitB) << "round " << round << " ray " << k;
            if (!hitA) continue;
            ++hits;
            EXPECT_EQ(a.gameObject->Name().substr(3), b.gameObject->Name().substr(3)) << "ray " << k;
            EXPECT_NEAR(a.distance, b.distance, 1e-3f) << "ray " << k;
        }
        // Moved once more without a step: the next query sees them where they are now.
        for (size_t i = 0; i < cars.size(); ++i) {
            Vec3 by{unit(rng), 0, unit(rng)};
            cars[i]->transform().SetPosition(cars[i]->transform().Position() + by);
            refs[i]->transform().SetPosition(refs[i]->transform().Position() + by);
        }
        RaycastHit a, b;
        for (int k = 0; k < 50; ++k) {
            Vec3 from{pos(rng), height(rng), pos(rng)}, dir{unit(rng), 0, unit(rng)};
            bool hitA = Physics::Raycast(from, dir, 30, a), hitB = Physics::Raycast(from + side, dir, 30, b);
            ASSERT_EQ(hitA, hitB) << "after the nudge, ray " << k;
            if (hitA) {
                EXPECT_EQ(a.gameObject->Name().substr(3), b.gameObject->Name().substr(3));
            }
        }
    }
    EXPECT_GT(hits, 50);
}

// Stop zones riding on cars out of Bullet, the cars moving between steps: each zone reports exactly the
// cars whose boxes touch it, step after step, as testing every pair says.
TEST_F(PhysicsMovedSolids, ZonesOnMovingCarsReportExactlyTheCarsTheyTouch) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-30, 30), yaw(0, 360);
    std::vector<GameObject*> cars, zones;
    Build([&](Scene& s) {
        for (int i = 0; i < 80; ++i) {
            GameObject* car = Box(s, "Car" + std::to_string(i), {pos(rng), 1, pos(rng)}, kCarSize);
            GameObject* zone = Box(s, "Zone" + std::to_string(i), {}, {2, 1.5f, 3}, true, "Untagged", car);
            zone->transform().SetLocalPosition({0, 0, 4});
            zone->AddComponent<EventLog>();
            cars.push_back(car);
            zones.push_back(zone);
        }
    });
    World().SetTriggerCellSize(4);
    // Moved once: traffic from here on.
    for (GameObject* c : cars)
        c->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
    Steps(1);
    size_t touching = 0;
    for (int step = 0; step < 12; ++step) {
        // Some stand still (a halted car), the others jump or creep.
        for (size_t i = 0; i < cars.size(); ++i) {
            if ((i + size_t(step)) % 3 == 0) continue;
            Transform& t = cars[i]->transform();
            if (step % 4 == 0)
                t.SetPositionAndRotation({pos(rng), 1, pos(rng)}, Quat::Euler(0, yaw(rng), 0));
            else
                t.SetPosition(t.Position() + t.Forward() * 0.7f);
        }
        Steps(1);
        for (GameObject* z : zones) {
            Obb zb = z->GetComponent<BoxCollider>()->WorldBox();
            auto* log = z->GetComponent<EventLog>();
            for (GameObject* c : cars) {
                if (c == z->Parent()) continue;
                bool touch = Overlaps(zb, c->GetComponent<BoxCollider>()->WorldBox());
                touching += touch;
                ASSERT_EQ(log->Inside(c->Name()), touch ? 1 : 0)
                    << z->Name() << " " << c->Name() << " step " << step;
            }
        }
    }
    EXPECT_GT(touching, 30u);
}

} // namespace
