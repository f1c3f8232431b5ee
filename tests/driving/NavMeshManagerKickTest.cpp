// The gun's kick on the van when a gangster's cool-down ends, with the van on its own wheels: it must not
// stop the van.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/NavMeshManager.h"
#include "kits/vehicle/VehicleController.h"

using namespace cv;

TEST(NavMeshManagerKick, TheEndOfACoolDownLeavesAVanOnItsOwnWheelsAtSpeed) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine engine(o);
    GameObject* van = nullptr;
    VehicleController* vc = nullptr;
    NavMeshManager* gangster = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        GameObject* ground = s.CreateObject("Ground");
        ground->AddComponent<BoxCollider>(Vec3{0, -0.5f, 0}, Vec3{600, 1, 600});
        van = s.CreateObject("Van");
        van->SetTag("Player");
        van->AddComponent<Rigidbody>();
        vc = van->AddComponent<VehicleController>();
        gangster = s.CreateObject("Gangster")->AddComponent<NavMeshManager>();
    });
    vc->SetThrottle(1);
    for (int i = 0; i < 240 && vc->Speed() < 8; ++i)
        engine.Frame(1.0 / 60);
    ASSERT_GT(vc->Speed(), 8.0f);

    // The shot hit the van two seconds ago; its cool-down ends now.
    gangster->Gang = van;
    gangster->range = 0;
    float before = vc->Speed();
    gangster->GunStop();
    for (int i = 0; i < 3; ++i)
        engine.Frame(1.0 / 60);
    EXPECT_GT(vc->Speed(), 0.9f * before);
    EXPECT_FLOAT_EQ(gangster->range, NavMeshManager::kRange);
}
