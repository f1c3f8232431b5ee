// The vehicle camera: fixed at an anchor, or following behind its target smoothly; a vehicle framed by its
// body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"

using namespace cv;

namespace {

// The van and the walker both start unrotated, facing +Z, so "behind" means towards lower z: the
// van at (10, 0, 20) puts the wanted camera spot at (10, 3, 13). The pointers belong to the scene
// SetUp builds; a test that builds another scene must reassign the ones it goes on to use.
struct VehicleCamera : ::testing::Test {
    // The lambda runs at once because the option has to be set before the engine member is
    // constructed.
    Engine engine{[] {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }()};
    GameObject *cam = nullptr, *van = nullptr, *anchor = nullptr, *walker = nullptr;
    VehicleCameraController* cc = nullptr;

    void SetUp() override {
        engine.BuildScene(3, [&](Scene& s) {
            van = s.CreateObject("Van");
            van->transform().SetPosition({10, 0, 20});
            anchor = s.CreateObject("FrontCam", van);
            anchor->transform().SetLocalPosition({0, 1.5f, 3});
            // Yawed 180 and pitched 10, the anchor looks back over the van, so a camera that
            // merely copied the van's own rotation would fail the fixed-mode checks.
            anchor->transform().SetLocalRotation(Quat::Euler(10, 180, 0));
            walker = s.CreateObject("Character");
            walker->transform().SetPosition({-5, 0, 0});
            cam = s.CreateObject("MainCam");
            cc = cam->AddComponent<VehicleCameraController>();
            cc->SetTarget(van);
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    Vec3 CamPos() const { return cam->transform().Position(); }
    // Where the camera looks, flattened: which way it faces.
    float CamHeading() const {
        Vec3 f = cam->transform().Forward();
        // With x as the first argument, zero is +Z and +X gives 90, the same sense as the yaw in
        // Quat::Euler, so headings compare directly with the van's yaw.
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
};

TEST_F(VehicleCamera, SmoothModeSitsSevenBehindAndThreeAboveLookingAtTheTarget) {
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), {10, 3, 13}), 0, 1e-3f);
    // The camera aims 1 m above the target's origin, not at the origin itself.
    Vec3 toVan = (Vec3{10, 1, 20} - CamPos()).Normalized();
    EXPECT_NEAR(Dot(cam->transform().Forward(), toVan), 1, 1e-4f);
    van->transform().SetPosition({10, 0, 30});
    Frames(1);
    // The van jumps 10 m in one frame and the camera is already at 30 - 7 = 23: distance is held
    // rigidly, and only turning is eased, as the next test shows.
    EXPECT_NEAR(CamPos().z, 23, 1e-3f) << "keeps its distance behind";
}

TEST_F(VehicleCamera, SmoothModeSwingsAfterATurnWithALag) {
    Frames(1);
    van->transform().SetRotation(Quat::Euler(0, 90, 0));
    // Six frames are 0.1 s, enough to have begun the 90 degree swing but not to have finished it;
    // the 300 frames below give it 5 s to settle.
    Frames(6);
    float lagging = CamHeading();
    EXPECT_GT(lagging, 5);
    EXPECT_LT(lagging, 60);
    Frames(300);
    EXPECT_NEAR(CamHeading(), 90, 1);
    // Facing +X, seven behind (10, 0, 20) is x = 3.
    EXPECT_NEAR(Distance(CamPos(), {3, 3, 20}), 0, 0.05f);
}

TEST_F(VehicleCamera, FixedModeCopiesTheAnchorEveryLateTick) {
    cc->SetAnchor(anchor);
    cc->FixedCam();
    Frames(1);
    EXPECT_EQ(cc->ModeName(), "Fixed");
    EXPECT_NEAR(Distance(CamPos(), anchor->transform().Position()), 0, 1e-5f);
    EXPECT_LT(Angle(cam->transform().Rotation(), anchor->transform().Rotation()), 0.01f);
    // The anchor is a child of the van, so moving and turning the van moves the anchor in the
    // world; the camera has to read it again rather than keep the pose from when the mode was
    // chosen.
    van->transform().SetPosition({0, 0, 0});
    van->transform().SetRotation(Quat::Euler(0, 45, 0));
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), anchor->transform().Position()), 0, 1e-5f);
    EXPECT_LT(Angle(cam->transform().Rotation(), anchor->transform().Rotation()), 0.01f);
}

TEST_F(VehicleCamera, SmoothCamSetsDistanceAndHeightAndLeavesTheFixedView) {
    // Values other than 7 and 3, so the checks below prove that SmoothCam writes both.
    cc->distance = 4;
    cc->height = 1;
    cc->SetAnchor(anchor);
    cc->FixedCam();
    Frames(2);
    cc->SmoothCam();
    EXPECT_EQ(cc->distance, 7.0f);
    EXPECT_EQ(cc->height, 3.0f);
    Frames(1);
    // One frame is enough: leaving the fixed view does not ease across from the anchor.
    EXPECT_NEAR(Distance(CamPos(), {10, 3, 13}), 0, 1e-3f);
}

TEST_F(VehicleCamera, FollowsAWalkingCharacterAsWell) {
    Frames(1);
    cc->SetTarget(walker);
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), {-5, 3, -7}), 0, 1e-3f) << "a new target: straight behind it";
    walker->transform().SetPosition({-5, 0, 2});
    Frames(1);
    EXPECT_NEAR(CamPos().z, -5, 1e-3f);
}

TEST_F(VehicleCamera, WithoutAnAnchorOrTargetItStaysPut) {
    cam->transform().SetPosition({1, 2, 3});
    cc->SetTarget(nullptr);
    Frames(2);
    // Exact equality is meant: with nothing to follow, the transform must not be written at all.
    EXPECT_EQ(CamPos(), (Vec3{1, 2, 3}));
    cc->FixedCam();
    Frames(2);
    EXPECT_EQ(CamPos(), (Vec3{1, 2, 3}));
}

// Something solid between the walker at (-5, 0, 0) and the spot the camera wants, (-5, 3, -7).
enum class Solid { Wall, Parked, Moving, Trigger };
// The box is centred at y = 2 and is 0.5 thick, so it spans heights 0 to 4 across the camera's
// line, and its face towards the walker is at z + 0.25: a block at -4 has its face at -3.75. A
// Wall has no Rigidbody, which is what sets it apart from Parked and Moving.
GameObject* Block(Scene& s, Solid kind, float z, GameObject* parent = nullptr) {
    GameObject* go = s.CreateObject("Block", parent);
    go->transform().SetPosition({-5, 2, z});
    auto* box = go->AddComponent<BoxCollider>(Vec3{}, Vec3{6, 4, 0.5f});
    if (kind == Solid::Trigger) box->SetTrigger(true);
    if (kind == Solid::Parked) go->AddComponent<Rigidbody>()->SetKinematic(true);
    if (kind == Solid::Moving) go->AddComponent<Rigidbody>();
    return go;
}

// Only a solid collider without a Rigidbody, and not part of the target, pulls the camera in. The
// last case needs the search to carry on past an ignored hit: the parked body at -2 is skipped and
// the building at -5 still stops the camera at its face, -4.75.
TEST_F(VehicleCamera, KeepsInFrontOfTheWallsBetweenItAndTheTarget) {
    const Vec3 pivot{-5, 1, 0}, wanted{-5, 3, -7};
    struct Case {
        const char* what;
        std::vector<std::pair<Solid, float>> blocks; // kind and z of the block's centre
        bool ownBlock;                               // the first block is part of the target
        float wallFace;                              // z of the face it must stay in front of; 0: none
    } cases[] = {
        {"a building in the way", {{Solid::Wall, -4}}, false, -3.75f},
        {"a building beyond the spot", {{Solid::Wall, -9}}, false, 0},
        {"a parked van in the way", {{Solid::Parked, -4}}, false, 0},
        {"a moving body in the way", {{Solid::Moving, -4}}, false, 0},
        {"a trigger zone in the way", {{Solid::Trigger, -4}}, false, 0},
        {"the target's own collider", {{Solid::Wall, -2}}, true, 0},
        {"a parked van, then a building", {{Solid::Parked, -2}, {Solid::Wall, -5}}, false, -4.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scene, so no block from the one before can stand in the way.
        engine.BuildScene(3, [&](Scene& s) {
            walker = s.CreateObject("Character");
            walker->transform().SetPosition({-5, 0, 0});
            for (size_t i = 0; i < c.blocks.size(); ++i)
                Block(s, c.blocks[i].first, c.blocks[i].second, i == 0 && c.ownBlock ? walker : nullptr);
            cam = s.CreateObject("CharacterCam");
            cc = cam->AddComponent<VehicleCameraController>();
            cc->SetTarget(walker);
        });
        Frames(1);
        Vec3 p = CamPos();
        // On the line from the look point to the wanted spot, looking at the target either way.
        Vec3 along = (wanted - pivot).Normalized();
        // Projecting p onto the line and measuring what is left over shows the camera slid along
        // the line, not sideways or upwards.
        EXPECT_NEAR(Distance(pivot + along * Dot(p - pivot, along), p), 0, 1e-3f);
        EXPECT_NEAR(Dot(cam->transform().Forward(), (pivot - p).Normalized()), 1, 1e-4f);
        if (c.wallFace == 0) {
            EXPECT_NEAR(Distance(p, wanted), 0, 1e-3f);
        } else {
            // The walker is at z = 0 and the faces are at negative z, so a greater z is nearer the
            // walker. The two bounds hold the gap to the face between 0.95 and 1.5 times
            // wallClearance.
            EXPECT_GT(p.z, c.wallFace + cc->wallClearance * 0.95f) << "the camera is in or behind the wall";
            EXPECT_LT(p.z, c.wallFace + cc->wallClearance * 1.5f) << "pulled in further than needed";
        }
    }
}

TEST_F(VehicleCamera, ComesInAtOnceAndGoesBackOutSmoothly) {
    GameObject* wall = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        walker = s.CreateObject("Character");
        walker->transform().SetPosition({-5, 0, 0});
        wall = Block(s, Solid::Wall, -4);
        cam = s.CreateObject("CharacterCam");
        cc = cam->AddComponent<VehicleCameraController>();
        cc->SetTarget(walker);
    });
    const Vec3 wanted{-5, 3, -7};
    Frames(1);
    float pulledIn = Distance(CamPos(), wanted);
    // The full line is about 7.28 m long and meets the wall's face about 3.9 m along, so at least
    // 3.38 m must be given up even before any clearance.
    EXPECT_GT(pulledIn, 3);
    wall->SetActive(false);
    Frames(1);
    float leaving = Distance(CamPos(), wanted);
    EXPECT_LT(leaving, pulledIn) << "on its way out";
    // One frame may win back less than a fifth of the gap.
    EXPECT_GT(leaving, pulledIn * 0.8f) << "not in one jump";
    Frames(120);
    EXPECT_NEAR(Distance(CamPos(), wanted), 0, 0.01f);
    wall->SetActive(true);
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), wanted), pulledIn, 0.01f) << "a wall coming between pulls it in at once";
}

TEST_F(VehicleCamera, TheRegistryNamesItsOperations) {
    Value out;
    std::string err;
    ASSERT_TRUE(Registry::Call(*cc, "FixedCam", {}, &out, &err)) << err;
    ASSERT_TRUE(Registry::Get(*cc, "mode", out));
    EXPECT_EQ(std::get<std::string>(out.v), "Fixed");
    ASSERT_TRUE(Registry::Call(*cc, "SmoothCam", {}, &out, &err)) << err;
    // The anchor is set by name with a GameObject value, and must reach the same field that
    // Anchor() reads.
    ASSERT_TRUE(Registry::Set(*cc, "anchor", Value(anchor), &err)) << err;
    EXPECT_EQ(cc->Anchor(), anchor);
}

} // namespace

// A van of the kit (its body a box 2.2 wide, 2.3 high and 5.4 long, the origin on the road) seen by the
// driving camera: behind and above the body, so the van sits low in the picture and the road ahead shows
// over its roof.
TEST(VehicleCameraFraming, AVehicleIsSeenFromBehindItsBackAndAboveItsRoofWithTheRoadAhead) {
    Engine engine{[] {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }()};
    GameObject *van = nullptr, *cam = nullptr;
    const Vec3 centre{0, 1.45f, 0}, size{2.2f, 2.3f, 5.4f};
    engine.BuildScene(3, [&](Scene& s) {
        van = s.CreateObject("Van");
        van->AddComponent<BoxCollider>(centre, size);
        van->AddComponent<VehicleController>();
        // Kinematic, so the van does not fall in a scene that has no ground.
        van->AddComponent<Rigidbody>()->SetKinematic(true);
        // Away from the origin and yawed, so the distances below hold only if they are taken in
        // the van's own frame.
        van->transform().SetPositionAndRotation({30, 0, -10}, Quat::Euler(0, 90, 0));
        cam = s.CreateObject("MainCam");
        cam->AddComponent<Camera>();
        auto* cc = cam->AddComponent<VehicleCameraController>();
        cc->SetTarget(van);
        cc->SmoothCam();
    });
    engine.Frame(1.0 / 60);
    // The roof is at 1.45 + 1.15 = 2.6 and the back 2.7 behind the origin, so the camera belongs
    // at local height 5.6 and z = -9.7. The walker and the bare van above, without a
    // VehicleController, are measured from their origins instead.
    const float top = centre.y + size.y * 0.5f, back = size.z * 0.5f, front = size.z * 0.5f;
    Vec3 local = van->transform().InverseTransformPoint(cam->transform().Position());
    EXPECT_NEAR(local.y, top + 3.0f, 1e-3f) << "the height is counted above the roof";
    EXPECT_NEAR(local.z, -(back + 7.0f), 1e-3f) << "the distance behind the back";
    EXPECT_NEAR(local.x, 0, 1e-3f);

    Camera* view = cam->GetComponent<Camera>();
    float highest = -1;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
                // The signs pick one of the body's eight corners, each half the size away from the
                // centre.
                Vec3 corner = centre + Vec3{x * size.x, y * size.y, z * size.z} * 0.5f;
                Vec3 v = view->WorldToViewportPoint(van->transform().TransformPoint(corner));
                // A point behind the camera would make the x and y checks meaningless, so depth is
                // asserted first.
                ASSERT_GT(v.z, 0);
                EXPECT_GT(v.x, 0.2f);
                EXPECT_LT(v.x, 0.8f);
                EXPECT_GT(v.y, 0.02f) << "the whole van is in the picture";
                highest = std::max(highest, v.y);
            }
    EXPECT_LT(highest, 0.5f) << "the van stays in the lower half of the picture";
    // The road from a dozen metres past the front bumper up to the horizon lies over the roof, in view.
    for (float ahead : {12.0f, 30.0f, 80.0f}) {
        Vec3 v = view->WorldToViewportPoint(van->transform().TransformPoint({0, 0, front + ahead}));
        // Higher in the picture than the van's highest corner means the body cannot cover that
        // stretch of road.
        EXPECT_GT(v.y, highest) << ahead << " m ahead is behind the van";
        EXPECT_LT(v.y, 1.0f) << ahead << " m ahead is above the picture";
    }
}
