// The exact box casts against Bullet's own convex casts on random boxes and paths, and the nearest-first
// walk of a world against Bullet's own ray walk.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/ShapeCasts.h"

using namespace cv;

namespace {

// The single-box casts are checked on random boxes centred on the origin against a plain march
// along the path, and the world casts against one-shape worlds or distances worked out by hand.
// World bundles a Bullet collision world with the shapes and objects put into it. The two
// callbacks keep the nearest hit but drop those at fraction zero, which lets a cast pass the shape
// it starts in. The generators have fixed seeds, so a failing case number can be run again.
struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    // Bullet keeps the three pointers without owning them, so those members are declared first and
    // thereby destroyed after the world.
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Takes ownership of the shape; the returned object stays owned by this World and is valid as
    // long as it lives.
    btCollisionObject* Add(btCollisionShape* shape, const btTransform& pose) {
        shapes.emplace_back(shape);
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shape);
        obj->setWorldTransform(pose);
        world.addCollisionObject(obj.get());
        objects.push_back(std::move(obj));
        return objects.back().get();
    }
    // The members die in reverse order, objects before the collision world, whose own destructor
    // still walks its object list. Taking them out here keeps it from reading freed objects.
    ~World() {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
};

btTransform RandomPose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> pos(-spread, spread), unit(-1, 1), angle(0, 6.2831853f);
    btVector3 axis(unit(rng), unit(rng), unit(rng));
    // A vector this short cannot be normalized reliably, so the up axis stands in for it.
    if (axis.length2() < 1e-4f) axis = {0, 1, 0};
    return btTransform(btQuaternion(axis.normalized(), angle(rng)), btVector3(pos(rng), pos(rng), pos(rng)));
}

// A ray that skips the hit at the very start, as the engine's rays do.
struct Closest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    // -2 means no hit was accepted, -1 a hit without shape info, and other values are the index
    // reported with the hit, which for a compound is the child's.
    int child = -2;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        // Returning the closest fraction so far leaves the search range as it was, so farther
        // shapes are still tried.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, inWorld);
    }
};
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
};

} // namespace

// Checked by marching along the path: Bullet's own convex casts stop up to a few centimetres early and
// report some near misses as hits, so they are no oracle here.
btVector3 Clamped(const btVector3& p, const btVector3& h) {
    // Gives the point of the box nearest to p, for a box centred on the origin with half extents
    // h. A point inside comes back unchanged, so its distance to the box is zero.
    return {std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
            std::clamp(p.z(), -h.z(), h.z())};
}

// The first sample of the path (of `steps`) whose sphere of `radius` touches the box, or -1.
float FirstTouch(const btVector3& from, const btVector3& to, const btVector3& half, float radius, int steps) {
    // Both ends are sampled, so `steps` must be above zero. The result can lag the true first
    // touch by up to one sample, 1 / steps: with 4000 steps a touch at 0.50010 is reported as
    // 0.50025.
    for (int i = 0; i <= steps; ++i) {
        btVector3 c = from + (to - from) * (float(i) / float(steps));
        if ((c - Clamped(c, half)).length() <= radius) return float(i) / float(steps);
    }
    return -1;
}

TEST(ShapeCasts, RaysMeetBoxesAtTheirFirstSurfacePointWithItsNormal) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> size(0.2f, 3), far(-8, 8);
    int hits = 0, misses = 0;
    for (int i = 0; i < 1500; ++i) {
        btVector3 half(size(rng), size(rng), size(rng));
        btVector3 from(far(rng), far(rng), far(rng)), to(far(rng), far(rng), far(rng));
        // Half of each half extent is well inside the box, so at least every fifth ray covers the
        // inside start.
        if (i % 5 == 0) from = half * 0.5f; // starting inside
        btScalar f = -1;
        btVector3 n;
        bool hit = ShapeCasts::RayBox(from, to, half, f, n);
        float march = FirstTouch(from, to, half, 0, 4000);
        // Comparing with zero is exact here, as only the sample at i = 0 can return it.
        if (march == 0) {
            EXPECT_FALSE(hit) << "a ray starting inside meets nothing (" << i << ")";
            continue;
        }
        if (!hit) {
            EXPECT_LT(march, 0) << "ray " << i << " missed a box it passes through";
            ++misses;
            continue;
        }
        ++hits;
        btVector3 at = from + (to - from) * f;
        EXPECT_LT((at - Clamped(at, half)).length(), 1e-4f) << "ray " << i << " stops off the surface";
        // The march may be late but not early; the slack of 1e-3 is four samples wide. A march
        // that found nothing gives -1 and fails here too, so a hit needs both to agree.
        EXPECT_GE(march, f - 1e-3f) << "ray " << i << " passed into the box before its hit";
        EXPECT_FLOAT_EQ(n.length(), 1);
        // A face normal has one nonzero component, which names the axis. With n = (0, -1, 0) and a
        // half height of 2, the hit must lie at y = -2.
        int axis = n.x() != 0 ? 0 : n.y() != 0 ? 1 : 2;
        EXPECT_NEAR(at[axis], n[axis] * half[axis], 1e-4f) << "ray " << i << ": the normal is the face's";
        // The normal must face the incoming ray, which tells the entry face from the exit face.
        EXPECT_LT(n.dot(to - from), 0) << "ray " << i;
    }
    // Without a fair number of both outcomes the loop could pass while hardly testing one of them.
    EXPECT_GT(hits, 120);
    EXPECT_GT(misses, 120);
}

TEST(ShapeCasts, SpheresMeetBoxesFirstOnFacesEdgesAndCorners) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> size(0.2f, 2.5f), far(-7, 7), rad(0.05f, 1.2f);
    int hits = 0, misses = 0, rounded = 0;
    for (int i = 0; i < 1500; ++i) {
        btVector3 half(size(rng), size(rng), size(rng));
        float r = rad(rng);
        btVector3 from(far(rng), far(rng), far(rng)), to(far(rng), far(rng), far(rng));
        btScalar f = -1;
        btVector3 n, p;
        bool hit = ShapeCasts::SphereBox(from, to, r, half, f, n, p);
        float march = FirstTouch(from, to, half, r, 4000);
        if ((from - Clamped(from, half)).length() <= r) {
            EXPECT_FALSE(hit) << "a sweep starting in touch meets nothing (" << i << ")";
            continue;
        }
        if (!hit) {
            EXPECT_LT(march, 0) << "sweep " << i << " missed a box it runs into";
            ++misses;
            continue;
        }
        ++hits;
        btVector3 c = from + (to - from) * f;
        EXPECT_NEAR((c - Clamped(c, half)).length(), r, 1e-3f) << "sweep " << i << " stops out of touch";
        EXPECT_GE(march, f - 1e-3f) << "sweep " << i << " touched the box before its hit";
        // Clamping leaves a point unchanged just when it is in or on the box. Together with the
        // next check, that the point is one radius from the centre, this places it at the contact.
        EXPECT_LT((p - Clamped(p, half)).length(), 1e-5f) << "the touching point is on the box";
        EXPECT_NEAR((c - p).length(), r, 1e-3f);
        EXPECT_GT(n.dot((c - p).normalized()), 0.999f) << "the normal points from the box to the sphere";
        // Counts the axes on which the sphere's centre lies beyond the box: one for a face, two
        // for an edge, three for a corner. With half extents of 1, a centre at (1.3, 1.4, 0) gives
        // two.
        int outside = 0;
        for (int k = 0; k < 3; ++k)
            outside += std::fabs(c[k]) > half[k] ? 1 : 0;
        if (outside >= 2) ++rounded;
    }
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 150);
    EXPECT_GT(rounded, 30) << "edges and corners were met, not only faces";
}

TEST(ShapeCasts, AWorldRayFindsTheNearestOfManyShapesAsOneByOneWouldAndSkipsTheOneItStartsIn) {
    World w;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> size(0.3f, 2);
    // A street of boxes, a compound of two boxes and a capsule (which goes to Bullet's own test).
    std::vector<std::pair<btCollisionShape*, btTransform>> made;
    // The boxes take indices 0 to 59, so the compound becomes 60 and the capsule 61, which the
    // lookups of `car` and `pole` rely on.
    for (int i = 0; i < 60; ++i)
        made.push_back({new btBoxShape({size(rng), size(rng), size(rng)}), RandomPose(rng, 30)});
    auto* compound = new btCompoundShape();
    auto* body = new btBoxShape({1, 1, 1});
    auto* nose = new btBoxShape({0.5f, 0.5f, 0.5f});
    // Child 0 covers z -2 to 0 and child 1 covers z 1.5 to 2.5, relative to the compound.
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0, -1}), body);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0, 2}), nose);
    made.push_back({compound, btTransform(btQuaternion::getIdentity(), {40, 0, 0})});
    made.push_back({new btCapsuleShape(0.4f, 2), btTransform(btQuaternion::getIdentity(), {-40, 0, 0})});
    std::vector<std::unique_ptr<World>> alone;
    std::vector<btCollisionObject*> objects;
    for (auto& [shape, pose] : made) {
        objects.push_back(w.Add(shape, pose));
        alone.push_back(std::make_unique<World>());
        alone.back()->Add(shape, pose);
        // Both worlds point at the same shape, so one must give up ownership or it would be
        // deleted twice. The single worlds are declared after the street and go first, so the
        // shape outlives them.
        alone.back()->shapes.back().release(); // owned by the street
    }
    // A compound shape does not delete its children, so the street takes them over.
    w.shapes.emplace_back(body);
    w.shapes.emplace_back(nose);
    btCollisionObject* car = objects[60];
    btCollisionObject* pole = objects[61];

    std::uniform_real_distribution<float> far(-45, 45);
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        btVector3 from(far(rng), far(rng) * 0.2f, far(rng)), to(far(rng), far(rng) * 0.2f, far(rng));
        if (i % 3 == 0) to = from + (to - from) * 1000; // long rays, like a look-out ray to the horizon
        Closest ours(from, to);
        ShapeCasts::Ray(w.world, from, to, ours);
        // Hit fractions do not exceed 1, so 2 loses to the first hit found.
        float best = 2;
        int bestAt = -1;
        for (size_t k = 0; k < alone.size(); ++k) {
            Closest one(from, to);
            ShapeCasts::Ray(alone[k]->world, from, to, one);
            if (one.hasHit() && one.m_closestHitFraction < best) {
                best = one.m_closestHitFraction;
                bestAt = int(k);
            }
        }
        // Has to stop the test on a mismatch: with bestAt still -1, the lookup below would index
        // out of range.
        ASSERT_EQ(ours.hasHit(), bestAt >= 0) << "ray " << i;
        if (!ours.hasHit()) continue;
        ++hits;
        EXPECT_EQ(ours.m_collisionObject, objects[size_t(bestAt)]) << "ray " << i;
        EXPECT_FLOAT_EQ(ours.m_closestHitFraction, best) << "ray " << i;
    }
    EXPECT_GT(hits, 40);

    // The capsule and the compound's front child are met through their own tests.
    Closest atPole({-40, 0, -10}, {-40, 0, 10});
    ShapeCasts::Ray(w.world, {-40, 0, -10}, {-40, 0, 10}, atPole);
    EXPECT_EQ(atPole.m_collisionObject, pole);
    // The ray comes from negative z and meets the capsule's side one radius, 0.4, before its axis.
    EXPECT_NEAR(atPole.m_hitPointWorld.z(), -0.4f, 0.02f);
    Closest atNose({40, 0, 10}, {40, 0, -10});
    ShapeCasts::Ray(w.world, {40, 0, 10}, {40, 0, -10}, atNose);
    ASSERT_EQ(atNose.m_collisionObject, car);
    EXPECT_EQ(atNose.child, 1);
    EXPECT_NEAR(atNose.m_hitPointWorld.z(), 2.5f, 1e-3f);
    // Starting inside the car's body, the ray leaves it and meets the pole far behind.
    Closest outOfCar({40, 0, -1}, {-40, 0, -1});
    ShapeCasts::Ray(w.world, {40, 0, -1}, {-40, 0, -1}, outOfCar);
    // Street boxes may lie on the way, so the check is only that the car itself is not reported.
    EXPECT_NE(outOfCar.m_collisionObject, car);
}

TEST(ShapeCasts, AWorldSweepFindsTheNearestBoxAndPassesTheOneItStartsIn) {
    World w;
    btCollisionObject* start = w.Add(new btBoxShape({1, 1, 1}), btTransform::getIdentity());
    btCollisionObject* near =
        w.Add(new btBoxShape({1, 1, 1}), btTransform(btQuaternion::getIdentity(), {0, 0, 10}));
    w.Add(new btBoxShape({1, 1, 1}), btTransform(btQuaternion::getIdentity(), {0, 0, 20}));
    // Off to the side: a wide enough sphere meets its near upright edge first.
    btCollisionObject* edge =
        w.Add(new btBoxShape({1, 1, 1}), btTransform(btQuaternion::getIdentity(), {1.8f, 0, 5}));
    w.world.updateAabbs();

    ClosestSweep through({0, 0, 0}, {0, 0, 30});
    ShapeCasts::Sphere(w.world, 0.5f, {0, 0, 0}, {0, 0, 30}, through);
    ASSERT_TRUE(through.hasHit());
    EXPECT_NE(through.m_hitCollisionObject, start);
    EXPECT_EQ(through.m_hitCollisionObject, near);
    // The near box's front face is at z 9, so a sphere of radius 0.5 stops at 8.5. It passes the
    // side box, which begins at x 0.8, beyond the sphere's reach of 0.5.
    EXPECT_NEAR(through.m_closestHitFraction * 30, 8.5f, 1e-3f);

    ClosestSweep wide({0, 0, 0}, {0, 0, 30});
    ShapeCasts::Sphere(w.world, 0.9f, {0, 0, 0}, {0, 0, 30}, wide);
    ASSERT_TRUE(wide.hasHit());
    EXPECT_EQ(wide.m_hitCollisionObject, edge);
    // Touching the edge at x 0.8, z 4: the centre is 0.9 from it.
    float z = 4 - std::sqrt(0.9f * 0.9f - 0.8f * 0.8f);
    // Works out to 4 - sqrt(0.17), about 3.588. The sphere's front is then already past z 4,
    // because it touches with its flank.
    EXPECT_NEAR(wide.m_closestHitFraction * 30, z, 1e-3f);
    // The normal runs from the edge to the sphere's centre, (-0.8, z - 4) over the length 0.9, or
    // about (-0.889, -0.458).
    EXPECT_NEAR(wide.m_hitNormalWorld.x(), -0.8f / 0.9f, 1e-3f);
    EXPECT_NEAR(wide.m_hitNormalWorld.z(), (z - 4) / 0.9f, 1e-3f);
}
