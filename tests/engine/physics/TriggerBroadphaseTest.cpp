// The trigger tests against independent answers: the box test against Bullet's own box-box distance, and
// the grid (hashing, wide volumes, boxes spanning many cells, boxes stacked in height) against testing every
// pair.
#include <btBulletCollisionCommon.h>

#include <map>
#include <random>
#include <set>

#include "engine/physics/SphereCollider.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/Obb.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

// The reference is built up in stages: the oriented box test is compared with Bullet's contact
// distance, and that same test, run over every pair, then judges what the trigger grid reports.
// The grid is checked both through the scene, by way of event logs and the pair count, and by
// calling Find directly. The closing tests follow one body through a trigger and count its events,
// where a pair lost or found twice at a cell boundary would show as a wrong number.
struct Distance : btCollisionWorld::ContactResultCallback {
    // The starting value stands for no contact point reported, which the caller then counts as
    // apart.
    float min = 1e9f;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // One pair can yield several points, and the smallest distance decides; it is negative
        // where the boxes penetrate.
        min = std::min(min, float(cp.getDistance()));
        return 0;
    }
};

TEST(PhysicsObb, AgreesWithBulletOnRandomBoxes) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-3, 3), size(0.1f, 2), angle(0, 360);
    int overlapping = 0, apart = 0;
    for (int i = 0; i < 3000; ++i) {
        Obb a = Obb::From({pos(rng), pos(rng), pos(rng)}, Quat::Euler(angle(rng), angle(rng), angle(rng)),
                          {size(rng), size(rng), size(rng)});
        Obb b = Obb::From({pos(rng), pos(rng), pos(rng)}, Quat::Euler(angle(rng), angle(rng), angle(rng)),
                          {size(rng), size(rng), size(rng)});
        btBoxShape sa(ToBt(a.half)), sb(ToBt(b.half));
        // Keeps Bullet's collision margin out of the measured distance, since the box test has
        // none.
        sa.setMargin(0);
        sb.setMargin(0);
        btCollisionObject oa, ob;
        oa.setCollisionShape(&sa);
        ob.setCollisionShape(&sb);
        // Bullet's constructor takes the matrix row by row, while the box's axes are its columns,
        // so the first row gathers the x of all three axes.
        auto basis = [](const Obb& o) {
            return btMatrix3x3(o.axis[0].x, o.axis[1].x, o.axis[2].x, o.axis[0].y, o.axis[1].y, o.axis[2].y,
                               o.axis[0].z, o.axis[1].z, o.axis[2].z);
        };
        oa.setWorldTransform(btTransform(basis(a), ToBt(a.center)));
        ob.setWorldTransform(btTransform(basis(b), ToBt(b.center)));
        Distance d;
        // Asks for points while the boxes are still up to 0.5 apart, so that near misses get a
        // real distance to compare.
        d.m_closestDistanceThreshold = 0.5f;
        world.contactPairTest(&oa, &ob, d);
        // Within a centimetre of touching, rounding may tip either test, so such cases are left
        // out of both counts.
        if (std::fabs(d.min) < 0.01f) continue; // too close to call
        bool bullet = d.min < 0;
        ASSERT_EQ(Overlaps(a, b), bullet) << "case " << i << " distance " << d.min;
        (bullet ? overlapping : apart)++;
    }
    EXPECT_GT(overlapping, 300);
    EXPECT_GT(apart, 300);
}

TEST(PhysicsObb, SegmentsAndSpheres) {
    Obb slab = Obb::From({5, 0, 0}, Quat::Euler(0, 30, 0), {0.02f, 2, 2});
    EXPECT_TRUE(SegmentHits({0, 0, 0}, {10, 0, 0}, slab));
    // The segment ends 0.5 short of the centre along x, which is 0.5 * cos 30 = 0.43 from the
    // slab's middle plane, far more than its thickness.
    EXPECT_FALSE(SegmentHits({0, 0, 0}, {4.5f, 0, 0}, slab));
    EXPECT_FALSE(SegmentHits({0, 3, 0}, {10, 3, 0}, slab));
    // Both ends coincide, so the test must cope with a segment that has no direction.
    EXPECT_TRUE(SegmentHits({5, 0, 0}, {5, 0, 0}, slab)) << "a point inside";
    // The centre is 0.43 from the middle plane, within the radius of 0.6.
    EXPECT_TRUE(SphereOverlaps({5.5f, 0, 0}, 0.6f, slab));
    EXPECT_FALSE(SphereOverlaps({5, 2.5f, 2.5f}, 0.6f, slab)) << "near a corner, outside it";
}

using PhysicsTriggerGrid = PhysicsScene;

TEST_F(PhysicsTriggerGrid, FindsExactlyThePairsThatTestingEveryPairFinds) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.5f, 12), yaw(0, 360);
    std::vector<GameObject*> triggers, solids;
    Build([&](Scene& s) {
        for (int i = 0; i < 150; ++i) {
            Vec3 sz{size(rng), size(rng), size(rng)};
            if (i % 25 == 0) sz = {400, 4, 3}; // wider than the grid's cell limit
            GameObject* t = Box(s, "T" + std::to_string(i), {pos(rng), 0, pos(rng)}, sz, true);
            t->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
            t->AddComponent<EventLog>();
            triggers.push_back(t);
        }
        for (int i = 0; i < 150; ++i) {
            GameObject* b =
                Box(s, "S" + std::to_string(i), {pos(rng), 0, pos(rng)}, {size(rng), 2, size(rng)});
            // Three solids, numbers 0, 50 and 100, are made wide as well, so oversized boxes occur
            // on both sides of a pair.
            if (i % 50 == 0) b->GetComponent<BoxCollider>()->SetSize({200, 1, 200});
            Body(b, true);
            solids.push_back(b);
        }
    });
    World().SetTriggerCellSize(6);
    // The solids are placed anew in each round while the logs carry over, so pairs must begin,
    // last and end correctly, not just be found once.
    for (int round = 0; round < 5; ++round) {
        for (GameObject* b : solids) {
            b->transform().SetPosition({pos(rng), pos(rng) * 0.02f, pos(rng)});
            b->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
        }
        Steps(1);
        size_t expected = 0;
        for (GameObject* t : triggers) {
            // The boxes are read after the step, so the reference uses the poses of the solids
            // just placed.
            Obb tb = t->GetComponent<BoxCollider>()->WorldBox();
            auto* log = t->GetComponent<EventLog>();
            for (GameObject* b : solids) {
                bool touching = Overlaps(tb, b->GetComponent<BoxCollider>()->WorldBox());
                expected += touching;
                ASSERT_EQ(log->Inside(b->Name()), touching ? 1 : 0) << t->Name() << " " << b->Name();
            }
        }
        // The checks above go pair by pair through the logs; this one catches extra pairs held by
        // the world itself.
        EXPECT_EQ(World().TriggerPairCount(), expected);
        EXPECT_GT(expected, 50u);
    }
}

// The grid's answer straight from Find, pair by pair, against testing every pair of boxes.
struct HeightCase {
    const char* name;
    float cell;
    int layers;        // copies of one level, stacked
    float layerHeight; // between copies
    float yJitter;     // each box up or down by up to this
    float tallEvery;   // every so many triggers one is this many cells high (0: none)
};

class PhysicsTriggerHeight : public PhysicsScene, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PhysicsTriggerHeight, FindReportsEachTouchingPairOnceAndNothingElse) {
    const HeightCase& c = GetParam();
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> pos(-30, 30), size(0.5f, 6), yaw(0, 360), jitter(-1, 1);
    std::vector<Collider*> triggers, solids;
    std::map<Collider*, int> layerOf;
    Build([&](Scene& s) {
        for (int layer = 0; layer < c.layers; ++layer) {
            // Spreads the layers around zero so that negative heights occur: five layers 4 apart
            // lie at y -8 to 8, and four layers 3 apart at -6 to 3.
            float y = (layer - c.layers / 2) * c.layerHeight;
            for (int i = 0; i < 60; ++i) {
                // Heights reach 3 here and 2.4 for the solids, so with a jitter of 0.1 each, two
                // centres must be within 2.9 to touch. Layers 4 apart therefore stay separate.
                Vec3 sz{size(rng), size(rng) * 0.5f, size(rng)};
                // Every tenth trigger is made tallEvery cells high: 80 cells of 1 give 80 units,
                // while the layers are only 3 apart.
                if (c.tallEvery > 0 && i % 10 == 0) sz.y = c.tallEvery * c.cell;
                GameObject* t = Box(s, "T" + std::to_string(layer) + "_" + std::to_string(i),
                                    {pos(rng), y + jitter(rng) * c.yJitter, pos(rng)}, sz, true);
                t->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
                triggers.push_back(t->GetComponent<Collider>());
                layerOf[triggers.back()] = layer;
            }
            for (int i = 0; i < 60; ++i) {
                GameObject* b = Box(s, "S" + std::to_string(layer) + "_" + std::to_string(i),
                                    {pos(rng), y + jitter(rng) * c.yJitter, pos(rng)},
                                    {size(rng), size(rng) * 0.4f, size(rng)});
                b->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
                Body(b, true);
                solids.push_back(b->GetComponent<Collider>());
                layerOf[solids.back()] = layer;
            }
        }
    });
    Steps(1);
    // A grid apart from the scene's own, so the result depends on nothing but the two lists passed
    // in.
    TriggerBroadphase grid;
    grid.SetCellSize(c.cell);
    std::vector<TriggerBroadphase::Hit> hits;
    grid.Find(triggers, solids, hits);

    // Counting per pair, rather than keeping a set, exposes a pair reported twice because its
    // boxes share several cells.
    std::map<std::pair<Collider*, Collider*>, int> found;
    for (const auto& h : hits)
        ++found[{h.trigger, h.solid}];
    size_t expected = 0, acrossLayers = 0;
    for (Collider* t : triggers)
        for (Collider* b : solids) {
            bool touching = Overlaps(t->WorldBox(), b->WorldBox());
            auto it = found.find({t, b});
            int times = it == found.end() ? 0 : it->second;
            ASSERT_EQ(times, touching ? 1 : 0)
                << t->gameObject()->Name() << " " << b->gameObject()->Name() << " (" << c.name << ")";
            expected += touching;
            // Adds 1 for a touching pair from different layers, which shows whether the tall zones
            // do what their case is for.
            acrossLayers += touching && layerOf[t] != layerOf[b];
        }
    // With each listed pair already checked, a surplus here would be a hit naming colliders
    // outside the two lists.
    EXPECT_EQ(hits.size(), expected);
    EXPECT_GT(expected, 20u) << "too few touching pairs to say anything";
    if (c.tallEvery > 0) {
        EXPECT_GT(acrossLayers, 0u) << "the tall zones should reach other layers";
    }
}

// The last argument names each instance after its case; such names may hold only letters, digits
// and underscores, so case names need to stay single words.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsTriggerHeight,
    ::testing::Values(
        // Traffic on bridges: the same streets every 4 m up; nothing may meet across layers.
        HeightCase{"stacked", 8, 5, 4, 0.1f, 0},
        // Boxes scattered over many height cells, below zero too, most straddling a cell boundary.
        HeightCase{"scattered", 1.5f, 3, 7, 6, 0},
        // Zones tall enough to span more cells than the grid keeps, only because of their height.
        HeightCase{"tall", 1, 4, 3, 0.5f, 80}),
    [](const ::testing::TestParamInfo<HeightCase>& i) { return std::string(i.param.name); });

// Moving up through small cells: one pair all the way, so no exit and enter at a cell boundary.
TEST_F(PhysicsTriggerGrid, ABodyClimbingThroughManyCellsStaysInsideUntilItLeaves) {
    GameObject* lift = nullptr;
    EventLog* shaft = nullptr;
    Build([&](Scene& s) {
        shaft = Box(s, "Shaft", {0, 5, 0}, {3, 10, 3}, true)->AddComponent<EventLog>();
        lift = Box(s, "Lift", {0, -2, 0}, {1, 1, 1});
        Body(lift, true);
    });
    World().SetTriggerCellSize(0.7f);
    int inside = 0;
    // Quarter steps are exact in floating point, so the touching positions at both ends come out
    // without rounding error.
    for (float y = -2; y < 12; y += 0.25f) {
        lift->transform().SetPosition({0.2f, y, -0.3f});
        Steps(1);
        // The shaft covers y 0 to 10 and the lift reaches 0.5 each way, so y from -0.5 to 10.5
        // counts, touching included: 45 steps.
        inside += y + 0.5f >= 0 && y - 0.5f <= 10;
    }
    ASSERT_GT(inside, 30);
    EXPECT_EQ(shaft->Count("enter Lift"), 1);
    EXPECT_EQ(shaft->Count("exit Lift"), 1);
    // The step that enters also sends a stay, so stays match the inside steps one for one.
    EXPECT_EQ(shaft->Count("stay Lift"), inside);
}

// A fast fall through a thin floor zone: the step's segment spans several height cells.
TEST_F(PhysicsTriggerGrid, AFastFallIsNotLostBetweenHeightCells) {
    GameObject* ball = nullptr;
    EventLog* floor = nullptr;
    Build([&](Scene& s) {
        floor = Box(s, "Floor", {3, 0.33f, -2}, {6, 0.05f, 6}, true)->AddComponent<EventLog>();
        ball = s.CreateObject("Ball");
        ball->transform().SetPosition({3, 9, -2});
        ball->AddComponent<SphereCollider>(Vec3{}, 0.1f);
        Body(ball)->SetUseGravity(false);
    });
    World().SetTriggerCellSize(0.5f);
    // From y 9 the ball stands at 0.6 after six steps and at -0.8 after seven. The floor covers
    // only 0.305 to 0.355, so with a radius of 0.1 no end position touches it and only the path
    // between them can.
    ball->GetComponent<Rigidbody>()->SetVelocity({0, -70, 0}); // 1.4 m per step, almost three cells
    Steps(12);
    // Twelve steps lead to 9 - 16.8 = -7.8, well below the floor, so the exit must have been sent
    // by then.
    EXPECT_LT(ball->transform().Position().y, -5);
    EXPECT_EQ(floor->Count("enter Ball"), 1);
    EXPECT_EQ(floor->Count("exit Ball"), 1);
}

} // namespace
