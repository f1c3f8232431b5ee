// Solid contacts: enter when bodies touch, exit when they part or one of them goes.
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

struct PhysicsContacts : PhysicsScene {
    GameObject* ball = nullptr;
    EventLog* ballLog = nullptr;
    EventLog* groundLog = nullptr;

    // The ball's radius is 0.5 and the ground's top face lies at y = 0, so height is that of the
    // ball's centre: 3 leaves a gap of 2.5 m, while 0.5 starts the ball just touching.
    void BuildBallOverGround(float height) {
        Build([&](Scene& s) {
            groundLog = Ground(s)->AddComponent<EventLog>();
            ball = s.CreateObject("Ball");
            ball->transform().SetPosition({0, height, 0});
            ball->AddComponent<SphereCollider>(Vec3{}, 0.5f);
            Body(ball);
            ballLog = ball->AddComponent<EventLog>();
        });
    }
};

TEST_F(PhysicsContacts, ABallLandingAndBouncingOffGivesOneEnterAndOneExit) {
    BuildBallOverGround(3);
    Steps(20);
    EXPECT_TRUE(ballLog->events.empty()) << "still falling";
    // At Earth gravity a fall of 2.5 m takes about 0.7 s, so the first 0.4 s ends in the air and
    // these 1.2 s leave time to land and settle.
    Steps(60);
    // Comparing the whole list also rules out a second enter, or an exit while the ball rests.
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"contact Ground"}));
    EXPECT_EQ(groundLog->events, (std::vector<std::string>{"contact Ball"}));
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.05f);
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 6, 0});
    Steps(10);
    EXPECT_EQ(ballLog->Count("uncontact Ground"), 1);
    EXPECT_EQ(groundLog->Count("uncontact Ball"), 1);
}

TEST_F(PhysicsContacts, ABodyThatGoesWhileTouchingLeavesAtOnce) {
    BuildBallOverGround(0.5f);
    Steps(5);
    ASSERT_EQ(groundLog->Count("contact Ball"), 1);
    engine.Destroy(ball);
    // The ground must hear of the exit within one step. Only its log is read from here on, since
    // the ball's log belongs to the destroyed object.
    Steps(1);
    EXPECT_EQ(groundLog->Count("uncontact Ball"), 1);
    EXPECT_EQ(World().ContactPairCount(), 0u);
}

TEST_F(PhysicsContacts, TwoKinematicBodiesTouchButAFixedColliderAndAKinematicOneDoNot) {
    GameObject *a = nullptr, *b = nullptr, *wall = nullptr;
    EventLog *aLog = nullptr, *wallLog = nullptr;
    Build([&](Scene& s) {
        a = Box(s, "Gangster", {0, 1, 0}, {1, 2, 1});
        Body(a, true);
        aLog = a->AddComponent<EventLog>();
        b = Box(s, "Van", {5, 1, 0}, {2, 1.5f, 4});
        Body(b, true);
        wall = Box(s, "Wall", {0, 1, -5}, {4, 2, 1});
        wallLog = wall->AddComponent<EventLog>();
    });
    Steps(2);
    // The Gangster box now ends at x = 4.1 and the van begins at x = 4, an overlap of 0.1 m.
    a->transform().SetPosition({3.6f, 1, 0});
    Steps(2);
    EXPECT_EQ(aLog->events, (std::vector<std::string>{"contact Van"}));
    // The box now reaches z = -4.7 and the wall's near face is at -4.5, so they do overlap: the
    // silence comes from the kinds of body, not from distance.
    a->transform().SetPosition({0, 1, -4.2f}); // into the wall
    Steps(2);
    EXPECT_EQ(aLog->events, (std::vector<std::string>{"contact Van", "uncontact Van"}));
    EXPECT_TRUE(wallLog->events.empty());
}

TEST_F(PhysicsContacts, ADynamicBodyPushedIntoAMovedFixedColliderTouchesIt) {
    GameObject* car = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        car = Box(s, "TrafficCar", {10, 0.75f, 0}, {2, 1.5f, 4.5f}, false, "traffic");
        ball = s.CreateObject("Ball");
        ball->transform().SetPosition({0, 0.5f, 0});
        ball->AddComponent<SphereCollider>(Vec3{}, 0.5f);
        Body(ball);
        ballLog = ball->AddComponent<EventLog>();
    });
    Steps(5);
    // The car has no Rigidbody and its near face is now at x = 0.4, while the ball reaches 0.5.
    // Only the ball can give way.
    car->transform().SetPosition({1.4f, 0.75f, 0});
    Steps(3);
    EXPECT_EQ(ballLog->Count("contact TrafficCar"), 1);
    EXPECT_LT(ball->transform().Position().x, 0.5f) << "pushed out of the car";
}

} // namespace
