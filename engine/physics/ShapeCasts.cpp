#include "engine/physics/ShapeCasts.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace cv {

namespace {

// The line from + t*d against the box, over all t: false if it misses; else where it enters and leaves,
// and the axis it enters through (-1 when it runs inside along every axis it does not move on).
bool Slab(const btVector3& from, const btVector3& d, const btVector3& half, btScalar& enter, btScalar& exit,
          int& axis) {
    enter = -BT_LARGE_FLOAT;
    exit = BT_LARGE_FLOAT;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar inv = btScalar(1) / d[i];
        btScalar t1 = (-half[i] - from[i]) * inv, t2 = (half[i] - from[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

btVector3 ClampToBox(const btVector3& p, const btVector3& half) {
    return {std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
            std::clamp(p.z(), -half.z(), half.z())};
}

// How far a sphere centred at p is from touching the box (negative: overlapping).
btScalar Gap(const btVector3& p, const btVector3& half, btScalar radius) {
    return (p - ClampToBox(p, half)).length() - radius;
}

bool IsBox(const btCollisionShape* s) {
    return s->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// A compound made only of boxes is tested child by child; anything else goes to Bullet.
bool BoxesOnly(const btCompoundShape& c) {
    for (int i = 0; i < c.getNumChildShapes(); ++i)
        if (!IsBox(c.getChildShape(i))) return false;
    return true;
}

// The closest hit is what counts, so the trees are walked nearest box first and anything beyond the closest
// hit so far is skipped: a long ray costs about what a short one does. `grow` widens every box (a sweep's
// radius).
template <class Test>
void WalkNearestFirst(const btDbvtBroadphase& dbvt, const btVector3& from, const btVector3& to, btScalar grow,
                      btScalar& closest, Test test) {
    const btVector3 d = to - from;
    btVector3 inv;
    bool still[3];
    for (int i = 0; i < 3; ++i) {
        still[i] = std::fabs(d[i]) < btScalar(1e-12);
        inv[i] = still[i] ? btScalar(0) : btScalar(1) / d[i];
    }
    auto enter = [&](const btDbvtNode* n, btScalar& t) {
        btScalar lo = 0, hi = closest;
        const btVector3& mins = n->volume.Mins();
        const btVector3& maxs = n->volume.Maxs();
        for (int i = 0; i < 3; ++i) {
            btScalar a = mins[i] - grow, b = maxs[i] + grow;
            if (still[i]) {
                if (from[i] < a || from[i] > b) return false;
                continue;
            }
            btScalar t1 = (a - from[i]) * inv[i], t2 = (b - from[i]) * inv[i];
            if (t1 > t2) std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            if (lo > hi) return false;
        }
        t = lo;
        return true;
    };
    thread_local std::vector<std::pair<const btDbvtNode*, btScalar>> stack;
    for (const btDbvt& tree : dbvt.m_sets) {
        btScalar t = 0;
        if (!tree.m_root || !enter(tree.m_root, t)) continue;
        stack.clear();
        stack.push_back({tree.m_root, t});
        while (!stack.empty()) {
            if (closest == btScalar(0)) return;
            auto [node, at] = stack.back();
            stack.pop_back();
            if (at > closest) continue;
            if (node->isleaf()) {
                test(static_cast<const btCollisionObject*>(
                    static_cast<btBroadphaseProxy*>(node->data)->m_clientObject));
                continue;
            }
            btScalar t0 = 0, t1 = 0; // read only where enter() set them; zero for the compiler
            bool in0 = enter(node->childs[0], t0), in1 = enter(node->childs[1], t1);
            // The nearer child goes on top.
            if (in0 && in1 && t0 < t1) {
                stack.push_back({node->childs[1], t1});
                stack.push_back({node->childs[0], t0});
            } else {
                if (in0) stack.push_back({node->childs[0], t0});
                if (in1) stack.push_back({node->childs[1], t1});
            }
        }
    }
}

template <class Box, class Other>
void EachShape(const btCollisionObject* obj, const Box& box, const Other& other) {
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& pose = obj->getWorldTransform();
    if (IsBox(shape)) {
        box(obj, pose, static_cast<const btBoxShape*>(shape), -1);
        return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCompoundShape*>(shape);
        if (BoxesOnly(*c)) {
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                box(obj, pose * c->getChildTransform(i), static_cast<const btBoxShape*>(c->getChildShape(i)),
                    i);
            return;
        }
    }
    other(obj, pose, shape);
}

// Every object the path comes near, nearest first, that the result wants: boxes to `box`, the rest to
// `other`. False for a broadphase other than the tree pair, which the caller leaves to Bullet's own query.
template <class Result, class Box, class Other>
bool Cast(const btCollisionWorld& world, const btVector3& from, const btVector3& to, btScalar grow,
          Result& result, const Box& box, const Other& other) {
    const auto* dbvt = dynamic_cast<const btDbvtBroadphase*>(world.getBroadphase());
    if (!dbvt) return false;
    auto test = [&](const btCollisionObject* obj) {
        if (!result.needsCollision(const_cast<btBroadphaseProxy*>(obj->getBroadphaseHandle()))) return;
        EachShape(obj, box, other);
    };
    WalkNearestFirst(*dbvt, from, to, grow, result.m_closestHitFraction, test);
    return true;
}

} // namespace

bool ShapeCasts::RayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
                        btVector3& normal) {
    btVector3 d = to - from;
    btScalar enter, exit;
    int axis;
    if (!Slab(from, d, half, enter, exit, axis) || axis < 0) return false;
    // Starting inside (or on the surface) is no hit, as with Bullet's casts.
    if (!(enter > 0) || enter > 1 || exit < 0) return false;
    fraction = enter;
    normal.setZero();
    normal[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
    return true;
}

bool ShapeCasts::SphereBox(const btVector3& from, const btVector3& to, btScalar radius, const btVector3& half,
                           btScalar& fraction, btVector3& normal, btVector3& point) {
    if (!(radius > 0)) return false;
    if (Gap(from, half, radius) <= 0) return false; // starts touching: no hit
    btVector3 d = to - from;
    btVector3 grown = half + btVector3(radius, radius, radius);
    btScalar enter, exit;
    int axis;
    if (!Slab(from, d, grown, enter, exit, axis)) return false;
    btScalar lo = std::max(enter, btScalar(0)), hi = std::min(exit, btScalar(1));
    if (lo > hi) return false;
    btScalar t = lo;
    btVector3 c = from + d * lo;
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) > half[i]) ++outside;
    if (!(enter > 0 && axis >= 0 && outside <= 1)) {
        // Near an edge or corner the rounded box lies inside the grown one: the gap along the path is
        // convex, so find its lowest point, then the first time it closes.
        auto gap = [&](btScalar s) { return Gap(from + d * s, half, radius); };
        btScalar a = lo, b = hi;
        for (int i = 0; i < 60 && b - a > btScalar(1e-7); ++i) {
            btScalar m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
            if (gap(m1) <= gap(m2))
                b = m2;
            else
                a = m1;
        }
        btScalar low = (a + b) / 2;
        if (gap(low) > 0) return false;
        a = lo;
        b = low;
        for (int i = 0; i < 60 && b - a > btScalar(1e-7); ++i) {
            btScalar m = (a + b) / 2;
            (gap(m) > 0 ? a : b) = m;
        }
        t = b;
        c = from + d * t;
    }
    point = ClampToBox(c, half);
    normal = c - point;
    btScalar len = normal.length();
    if (!(len > btScalar(1e-9))) return false;
    normal /= len;
    fraction = t;
    return true;
}

void ShapeCasts::Ray(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& result) {
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto box = [&](const btCollisionObject* obj, const btTransform& pose, const btBoxShape* b, int child) {
        btTransform inv = pose.inverse();
        btScalar f;
        btVector3 n;
        if (!RayBox(inv * from, inv * to, b->getHalfExtentsWithMargin(), f, n)) return;
        if (!(f < result.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult hit(obj, child >= 0 ? &info : nullptr, pose.getBasis() * n, f);
        result.addSingleResult(hit, true);
    };
    bool walked =
        Cast(world, from, to, 0, result, box,
             [&](const btCollisionObject* obj, const btTransform& pose, const btCollisionShape* shape) {
                 btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(obj), shape, pose,
                                                 result);
             });
    if (!walked) world.rayTest(from, to, result);
}

void ShapeCasts::Sphere(const btCollisionWorld& world, btScalar radius, const btVector3& from,
                        const btVector3& to, btCollisionWorld::ConvexResultCallback& result) {
    btSphereShape ball(radius);
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto box = [&](const btCollisionObject* obj, const btTransform& pose, const btBoxShape* b, int child) {
        btTransform inv = pose.inverse();
        btScalar f;
        btVector3 n, p;
        if (!SphereBox(inv * from, inv * to, radius, b->getHalfExtentsWithMargin(), f, n, p)) return;
        if (!(f < result.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalConvexResult hit(obj, child >= 0 ? &info : nullptr, pose.getBasis() * n,
                                                pose * p, f);
        result.addSingleResult(hit, true);
    };
    bool walked =
        Cast(world, from, to, radius, result, box,
             [&](const btCollisionObject* obj, const btTransform& pose, const btCollisionShape* shape) {
                 btCollisionWorld::objectQuerySingle(&ball, fromT, toT, const_cast<btCollisionObject*>(obj),
                                                     shape, pose, result, 0);
             });
    if (!walked) world.convexSweepTest(&ball, fromT, toT, result);
}

} // namespace cv
