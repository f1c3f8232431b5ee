#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/vehicle/VehicleController.h"

using namespace cv;

namespace {

// What a demo mode or a level test puts on the van: the autopilot writes the controller's inputs every frame.
class AutopilotDriver : public Behaviour {
  public:
    DriveAutopilot pilot;
    VehicleController* vehicle = nullptr;
    void Update() override {
        if (vehicle) pilot.Apply(*vehicle, Time::DeltaTime());
    }
};

} // namespace

// The real raycast vehicle on a flat ground, driven round a right-angle corner to a stop.
TEST(DriveAutopilotVehicle, DrivesTheVanRoundACornerAndParks) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine engine(o);
    GameObject* van = nullptr;
    VehicleController* vc = nullptr;
    AutopilotDriver* driver = nullptr;
    const Vec3 goal{30, 0, 40};
    engine.BuildScene(3, [&](Scene& s) {
        GameObject* ground = s.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>(Vec3{}, Vec3{300, 1, 300});
        van = s.CreateObject("Van");
        van->AddComponent<Rigidbody>();
        vc = van->AddComponent<VehicleController>();
        driver = van->AddComponent<AutopilotDriver>();
        driver->vehicle = vc;
        driver->pilot.SetPath({{0, 0, 0}, {0, 0, 40}, goal});
    });
    float t = 0, top = 0;
    for (; t < 60 && !driver->pilot.Arrived(); t += 1.0f / 60) {
        engine.Frame(1.0 / 60);
        top = std::max(top, vc->Speed());
    }
    ASSERT_TRUE(driver->pilot.Arrived()) << "at " << van->transform().Position().x << ","
                                         << van->transform().Position().z << " after " << t << " s";
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0 / 60);
    Vec3 p = van->transform().Position();
    EXPECT_LT(std::hypot(p.x - goal.x, p.z - goal.z), 2.0f);
    EXPECT_LT(std::fabs(vc->Speed()), 0.3f);
    EXPECT_EQ(vc->Handbrake(), 1.0f);
    EXPECT_GT(top, 6.0f);
}

// The sweep ahead meets what is in the road in front of the body, not beside it, and only what the filter
// counts.
TEST(DriveAutopilotVehicle, SensesWhatIsInTheRoadAhead) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine engine(o);
    engine.BuildScene(3, [&](Scene& s) {
        GameObject* ground = s.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>(Vec3{}, Vec3{300, 1, 300});
        GameObject* car = s.CreateObject("Car");
        car->SetTag("traffic");
        car->transform().SetPosition({0, 0.75f, 20});
        car->AddComponent<BoxCollider>(Vec3{}, Vec3{2, 1.5f, 4});
        GameObject* wall = s.CreateObject("Wall");
        wall->transform().SetPosition({4, 1, 8}); // beside the way, clear of a 2.2 m wide body
        wall->AddComponent<BoxCollider>(Vec3{}, Vec3{2, 2, 2});
    });
    engine.Frame(1.0 / 60);
    DriveAutopilot ap;
    const DriveSettings& k = ap.Settings();
    const DriveState st{{0, 0, 0}, {0, 0, 1}, 0};
    // The car's back is at z = 18; the front of the body at bodyFront.
    EXPECT_NEAR(ap.SenseAhead(st), 18 - k.bodyFront, 0.6f);
    ap.SetSensing(true, [](const RaycastHit& hit) { return !hit.gameObject->CompareTag("traffic"); });
    EXPECT_GT(ap.SenseAhead(st), 1e29f);
    ap.SetSensing(true);
    EXPECT_GT(ap.SenseAhead({{0, 0, 30}, {0, 0, 1}, 0}), 1e29f); // past it
}
