// The trigger tests against independent answers: the box test against Bullet's own box-box distance, and
// the grid (hashing, wide volumes, boxes spanning many cells) against testing every pair.
#include <btBulletCollisionCommon.h>

#include <random>
#include <set>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Obb.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

struct Distance : btCollisionWorld::ContactResultCallback {
    float min = 1e9f;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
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
        sa.setMargin(0);
        sb.setMargin(0);
        btCollisionObject oa, ob;
        oa.setCollisionShape(&sa);
        ob.setCollisionShape(&sb);
        auto basis = [](const Obb& o) {
            return btMatrix3x3(o.axis[0].x, o.axis[1].x, o.axis[2].x, o.axis[0].y, o.axis[1].y, o.axis[2].y,
                               o.axis[0].z, o.axis[1].z, o.axis[2].z);
        };
        oa.setWorldTransform(btTransform(basis(a), ToBt(a.center)));
        ob.setWorldTransform(btTransform(basis(b), ToBt(b.center)));
        Distance d;
        d.m_closestDistanceThreshold = 0.5f;
        world.contactPairTest(&oa, &ob, d);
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
    EXPECT_FALSE(SegmentHits({0, 0, 0}, {4.5f, 0, 0}, slab));
    EXPECT_FALSE(SegmentHits({0, 3, 0}, {10, 3, 0}, slab));
    EXPECT_TRUE(SegmentHits({5, 0, 0}, {5, 0, 0}, slab)) << "a point inside";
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
            if (i % 50 == 0) b->GetComponent<BoxCollider>()->SetSize({200, 1, 200});
            Body(b, true);
            solids.push_back(b);
        }
    });
    World().SetTriggerCellSize(6);
    for (int round = 0; round < 5; ++round) {
        for (GameObject* b : solids) {
            b->transform().SetPosition({pos(rng), pos(rng) * 0.02f, pos(rng)});
            b->transform().SetRotation(Quat::Euler(0, yaw(rng), 0));
        }
        Steps(1);
        size_t expected = 0;
        for (GameObject* t : triggers) {
            Obb tb = t->GetComponent<BoxCollider>()->WorldBox();
            auto* log = t->GetComponent<EventLog>();
            for (GameObject* b : solids) {
                bool touching = Overlaps(tb, b->GetComponent<BoxCollider>()->WorldBox());
                expected += touching;
                ASSERT_EQ(log->Inside(b->Name()), touching ? 1 : 0) << t->Name() << " " << b->Name();
            }
        }
        EXPECT_EQ(World().TriggerPairCount(), expected);
        EXPECT_GT(expected, 50u);
    }
}

} // namespace
