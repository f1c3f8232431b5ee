// Ray casts and box overlaps on the active scene's world.
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

struct PhysicsRays : PhysicsScene {
    GameObject *wall = nullptr, *zone = nullptr, *van = nullptr, *cab = nullptr;
    // Along z the street runs: van from -12 to -8 with the cab above its front end, zone from 9 to
    // 11, wall from 19.5 to 20.5. The distances expected by the tests follow from these faces, so
    // moving a box means working them out again.
    void BuildStreet() {
        Build([&](Scene& s) {
            GameObject* ground = s.CreateObject("Road");
            // Two triangles make a 200 x 200 square at y = 0. Both are wound so that their
            // right-hand normal points up, which agrees with the {0, 1, 0} expected of a ray from
            // above.
            ground->AddComponent<MeshCollider>()->SetTriangles({{-100, 0, -100},
                                                                {-100, 0, 100},
                                                                {100, 0, 100},
                                                                {-100, 0, -100},
                                                                {100, 0, 100},
                                                                {100, 0, -100}});
            wall = Box(s, "Wall", {0, 2, 20}, {10, 4, 1}, false, "wall");
            // Zone, van and cab must be created in this order, because the overlap test expects
            // its results in the order the colliders joined.
            zone = Box(s, "Zone", {0, 1, 10}, {10, 2, 2}, true, "gang");
            van = Box(s, "Van", {0, 1, -10}, {2, 1, 4}, false, "Player");
            Body(van, true);
            // The cab gets no Rigidbody of its own. As a child of the van it counts as part of the
            // van's body, yet keeps its own name and tag.
            cab = Box(s, "Cab", {0, 2.5f, -8.5f}, {2, 1, 1}, false, "cab", van);
        });
    }
};

TEST_F(PhysicsRays, ARayReportsTheFirstSolidItMeets) {
    BuildStreet();
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float max;
        const char* hitName; // null: no hit
        float distance;
        Vec3 normal;
    };
    // Distances are in metres whatever the length of dir: {0, 0, 2} still gives 19.5. The cab's
    // top is at y = 3, so a ray from y = 10 travels 7; the van's top is at 1.5, hence 8.5, at z =
    // -11 where the cab is not in the way. The ray that starts at z = -10 inside the van ignores
    // that box and travels 29.5 to the wall.
    const Case cases[] = {
        {"through the trigger to the wall", {0, 1, 0}, {0, 0, 1}, 100, "Wall", 19.5f, {0, 0, -1}},
        {"too short to reach", {0, 1, 0}, {0, 0, 1}, 19, nullptr, 0, {}},
        {"unlimited", {0, 1, 0}, {0, 0, 2}, Physics::kMaxDistance, "Wall", 19.5f, {0, 0, -1}},
        {"down onto the mesh road", {50, 10, 50}, {0, -1, 0}, 100, "Road", 10, {0, 1, 0}},
        {"away from everything", {0, 1, 0}, {1, 0.001f, 0}, 100, nullptr, 0, {}},
        {"the van's cab, a child of its body", {0, 10, -8.5f}, {0, -1, 0}, 100, "Cab", 7, {0, 1, 0}},
        {"the van's own box", {0, 10, -11}, {0, -1, 0}, 100, "Van", 8.5f, {0, 1, 0}},
        {"from inside the van out to the wall", {0, 1, -10}, {0, 0, 1}, 100, "Wall", 29.5f, {0, 0, -1}},
        {"no direction", {0, 1, 0}, {0, 0, 0}, 100, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, c.max, hit);
        ASSERT_EQ(got, c.hitName != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.gameObject->Name(), c.hitName);
        EXPECT_EQ(hit.collider->gameObject(), hit.gameObject);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The direction is normalised here too, otherwise the case with {0, 0, 2} would expect a
        // point at z = 39 instead of 19.5.
        EXPECT_NEAR(Distance(hit.point, c.origin + c.dir.Normalized() * c.distance), 0, 1e-3f);
        EXPECT_NEAR(Distance(hit.normal, c.normal), 0, 1e-3f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, -8.5f}, {0, -1, 0}, 100, hit));
    // The hit names two objects: the collider is the cab's, while the rigidbody is the one on its
    // parent.
    EXPECT_EQ(hit.rigidbody, van->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.collider->Tag(), "cab");
}

TEST_F(PhysicsRays, RaysSeeMovesAndRemovalsAtOnce) {
    BuildStreet();
    RaycastHit hit;
    // No step runs anywhere in this test, so each query has to pick up the change made just before
    // it. The near face moves to z = 14.5.
    wall->transform().SetPosition({0, 2, 15});
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
    wall->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    zone->GetComponent<BoxCollider>()->SetTrigger(false); // now a solid box
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject, zone);
}

TEST_F(PhysicsRays, WithoutAPhysicsWorldNothingIsHit) {
    // No collider or body is created, so the queries have to answer with a miss and a count of
    // zero.
    Build([](Scene& s) { s.CreateObject("Empty"); });
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapBox({}, {10, 10, 10}, {}, found), 0);
}

TEST_F(PhysicsRays, OverlapBoxFindsSolidsAndTriggersOnlyWhenAsked) {
    BuildStreet();
    std::vector<Collider*> found;
    // From the van's front (its box and cab) to the zone's near side, above the road.
    ASSERT_EQ(Physics::OverlapBox({0, 1.5f, 0}, {3, 1, 9.5f}, {}, found), 2);
    // The second argument holds half extents, so the box spans z from -9.5 to 9.5 and y from 0.5
    // to 2.5. It cuts into the van and cab, which end at -8, stays above the road, and enters the
    // zone by 0.5 m, which counts only when triggers are asked for.
    EXPECT_EQ(found[0]->gameObject(), van);
    EXPECT_EQ(found[1]->gameObject(), cab);
    EXPECT_EQ(found[1]->AttachedRigidbody(), van->GetComponent<Rigidbody>());
    ASSERT_EQ(Physics::OverlapBox({0, 1.5f, 0}, {3, 1, 9.5f}, {}, found, true), 3);
    // The list still held two entries before this call, so finding the zone first also shows that
    // old results are replaced, not added to.
    EXPECT_EQ(found[0]->gameObject(), zone) << "in the order the colliders joined the world";
    // The same box turned a quarter round, and unturned (short along z: it meets nothing).
    EXPECT_EQ(Physics::OverlapBox({0, 1.5f, 0}, {9.5f, 1, 3}, Quat::Euler(0, 90, 0), found, true), 3);
    // Unturned, the box spans only z from -3 to 3, in the gap between the van's front at -8 and
    // the zone at 9.
    EXPECT_EQ(Physics::OverlapBox({0, 1.5f, 0}, {9.5f, 1, 3}, {}, found, true), 0);
}

TEST_F(PhysicsRays, SphereCastsStopWhereTheBallTouches) {
    Build([&](Scene& s) {
        Box(s, "Wall", {0, 2, 20}, {10, 4, 1});
        GameObject* post = s.CreateObject("Post");
        // The post's near side is at x = 0.9, so a ball of radius 0.5 moving along x = 0 passes
        // with 0.4 m to spare, while one of radius 1 overlaps it by 0.1 m.
        post->transform().SetPosition({1.2f, 1, 10});
        post->AddComponent<CapsuleCollider>(Vec3{}, 0.3f, 2.0f);
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");
    // The distance is how far the ball's centre travels: the wall's face at 19.5 less the radius
    // of 0.5.
    EXPECT_NEAR(hit.distance, 19.0f, 0.02f);
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 1.0f, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject->Name(), "Post") << "a wider ball catches the post beside the line";
}

} // namespace
