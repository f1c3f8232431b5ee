// The town's traffic in the gameplay scene: cars far from the van drive along without Bullet, the car the
// van pulls up behind is in Bullet's world, and a ray from the van still meets a car that is not.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "kits/pathmover/PathFollower.h"
#include "tests/mission/MissionSession.h"

using namespace cv;
using namespace cv::testing;
using nlohmann::json;

namespace {

std::vector<GameObject*> TrafficCars(Scene& s) {
    std::vector<GameObject*> cars;
    for (auto& o : s.Objects())
        if (o->GetComponent<PathFollower>() && o->ActiveInHierarchy()) cars.push_back(o.get());
    return cars;
}

Vec3 V(const json& a) {
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

TEST(MissionTraffic, OnlyCarsNearTheVanAreInBulletAndRaysStillMeetTheOthers) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    d("frames 30");
    Scene& scene = *d.engine().ActiveScene();
    PhysicsWorld& world = *scene.System<PhysicsWorld>();
    std::vector<GameObject*> cars = TrafficCars(scene);
    ASSERT_GE(cars.size(), 10u);
    const Vec3 van = V(d("get GamePlay.Van.position"));
    int far = 0;
    for (GameObject* car : cars) {
        if (Distance(car->transform().Position(), van) < 30) continue;
        ++far;
        EXPECT_FALSE(car->GetComponent<Collider>()->InSimulation()) << car->Name();
    }
    ASSERT_GT(far, 5);
    EXPECT_LT(world.SimulatedMoverCount(), cars.size() - size_t(far) + 1);

    // A ray from just behind the first car along its heading meets it, out of Bullet as it is.
    GameObject* car = nullptr;
    for (auto& o : scene.Objects())
        if (o->Name() == "Traffic" && !o->Parent()) car = o->Child(0);
    ASSERT_TRUE(car);
    ASSERT_GT(Distance(car->transform().Position(), van), 30);
    ASSERT_FALSE(car->GetComponent<Collider>()->InSimulation());
    const Vec3 at = car->transform().Position() + Vec3{0, 0.75f, 0};
    const Vec3 ahead = car->transform().Forward();
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(at - ahead * 3, ahead, 20, hit));
    EXPECT_EQ(hit.gameObject, car);
    EXPECT_NEAR(hit.distance, 3 - 2.15f, 0.2f);

    // The van pulls up just ahead of the car, inside its stop zone: the car is in Bullet and halts.
    const std::string path = "/Traffic.child[0]";
    json e = d("get " + path + ".euler");
    d("set GamePlay.Van.euler " + e.dump());
    const Vec3 front = car->transform().Position() + ahead * 7.5f;
    d("set GamePlay.Van.position " + json::array({front.x, 0.3, front.z}).dump());
    d("frames 3");
    EXPECT_TRUE(car->GetComponent<Collider>()->InSimulation());
    EXPECT_TRUE(d("get " + path + ".PathFollower.isPaused").get<bool>());
}

} // namespace
