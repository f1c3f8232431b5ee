// Trigger enter/stay/exit on the real world: tags, counts per step, leaving by deactivation, disabling and
// destruction, bodies made of several colliders, fast bodies, and many moving zones.
#include <cmath>
#include <random>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

struct PhysicsTriggers : PhysicsScene {
    GameObject* spot = nullptr;
    GameObject* van = nullptr;
    EventLog* spotLog = nullptr;
    EventLog* vanLog = nullptr;

    // A parking spot and a kinematic "van" moved by its transform along x.
    void BuildSpotAndVan(float vanX) {
        Build([&](Scene& s) {
            Ground(s);
            spot = Box(s, "Spot", {0, 1, 0}, {4, 2, 4}, true, "park");
            spotLog = spot->AddComponent<EventLog>();
            van = Box(s, "Van", {vanX, 1, 0}, {2, 1, 4}, false, "Player");
            Body(van, true);
            vanLog = van->AddComponent<EventLog>();
        });
    }
};

TEST_F(PhysicsTriggers, EnterStayAndExitReachBothSidesWithTheOtherTag) {
    BuildSpotAndVan(-10.25f);
    std::string tagSeen;
    vanLog->onEvent = [&](const std::string&, Collider& other) { tagSeen = other.Tag(); };
    int insideSteps = 0;
    for (float x = -10.25f; x < 10; x += 0.5f) {
        van->transform().SetPosition({x, 1, 0});
        Steps(1);
        // Box half widths 2 (spot) + 1 (van).
        if (std::fabs(x) < 3) ++insideSteps;
    }
    EXPECT_EQ(insideSteps, 12);
    for (EventLog* log : {spotLog, vanLog}) {
        std::string other = log == spotLog ? "Van" : "Spot";
        EXPECT_EQ(log->Count("enter " + other), 1);
        EXPECT_EQ(log->Count("stay " + other), insideSteps);
        EXPECT_EQ(log->Count("exit " + other), 1);
    }
    EXPECT_EQ(tagSeen, "park");
    // Order: the enter comes before the first stay, the exit after the last.
    auto& e = vanLog->events;
    EXPECT_EQ(e.front(), "enter Spot");
    EXPECT_EQ(e.back(), "exit Spot");
    EXPECT_EQ(e[1], "stay Spot");
}

TEST_F(PhysicsTriggers, StayFiresOncePerPhysicsStepAndNotWhilePaused) {
    BuildSpotAndVan(0);
    Steps(1);
    ASSERT_EQ(vanLog->Count("enter Spot"), 1);
    int before = vanLog->Count("stay Spot");
    engine.Frame(0.1); // five steps in one frame
    EXPECT_EQ(vanLog->Count("stay Spot") - before, 5);
    Time::SetTimeScale(0);
    before = vanLog->Count("stay Spot");
    for (int i = 0; i < 10; ++i)
        engine.Frame(0.02);
    EXPECT_EQ(vanLog->Count("stay Spot"), before);
    Time::SetTimeScale(1);
    Steps(2);
    EXPECT_EQ(vanLog->Count("stay Spot"), before + 2);
    EXPECT_EQ(vanLog->Count("exit Spot"), 0);
}

// The body leaves while inside: the side that stays is told at once, before the leaver is gone.
TEST_F(PhysicsTriggers, LeavingWhileInsideGivesOneExitAtOnce) {
    struct Case {
        const char* name;
        std::function<void(PhysicsTriggers&)> leave;
        bool destroy;      // the exit comes when the frame ends and the object goes
        bool vanHearsExit; // the van's own scripts are still active
        bool spotHearsExit;
    };
    std::vector<Case> cases = {
        {"van deactivated", [](PhysicsTriggers& t) { t.van->SetActive(false); }, false, false, true},
        {"spot deactivated", [](PhysicsTriggers& t) { t.spot->SetActive(false); }, false, true, false},
        {"spot collider disabled",
         [](PhysicsTriggers& t) { t.spot->GetComponent<BoxCollider>()->SetEnabled(false); }, false, true,
         true},
        {"van body disabled",
         [](PhysicsTriggers& t) { t.van->GetComponent<BoxCollider>()->SetEnabled(false); }, false, true,
         true},
        {"van destroyed", [](PhysicsTriggers& t) { t.engine.Destroy(t.van); }, true, false, true},
        {"spot destroyed", [](PhysicsTriggers& t) { t.engine.Destroy(t.spot); }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildSpotAndVan(0);
        Steps(3);
        ASSERT_EQ(vanLog->Count("enter Spot"), 1);
        ASSERT_EQ(spotLog->Count("stay Van"), 3);
        // Copies: a destroyed side's log goes with it.
        std::vector<std::string>* vanEvents = &vanLog->events;
        std::vector<std::string>* spotEvents = &spotLog->events;
        std::vector<std::string> vanCopy, spotCopy;
        vanLog->onEvent = [&](const std::string&, Collider&) { vanCopy = *vanEvents; };
        spotLog->onEvent = [&](const std::string&, Collider&) { spotCopy = *spotEvents; };
        c.leave(*this);
        if (!c.destroy) {
            EXPECT_EQ(vanLog->Count("exit Spot"), c.vanHearsExit ? 1 : 0);
            EXPECT_EQ(spotLog->Count("exit Van"), c.spotHearsExit ? 1 : 0);
        }
        Steps(3);
        auto count = [](const std::vector<std::string>& v, const std::string& e) {
            return int(std::count(v.begin(), v.end(), e));
        };
        EXPECT_EQ(count(vanCopy, "exit Spot"), c.vanHearsExit ? 1 : 0);
        EXPECT_EQ(count(spotCopy, "exit Van"), c.spotHearsExit ? 1 : 0);
        // A destroyed object goes at the end of its frame, after that frame's step.
        int stays = c.destroy ? 4 : 3;
        if (c.vanHearsExit) {
            EXPECT_EQ(count(vanCopy, "stay Spot"), stays);
        }
        if (c.spotHearsExit) {
            EXPECT_EQ(count(spotCopy, "stay Van"), stays);
        }
        EXPECT_EQ(World().TriggerPairCount(), 0u);
    }
}

TEST_F(PhysicsTriggers, ComingBackAfterDeactivationEntersAgain) {
    BuildSpotAndVan(0);
    Steps(2);
    van->SetActive(false);
    Steps(2);
    van->SetActive(true);
    Steps(2);
    EXPECT_EQ(spotLog->Count("enter Van"), 2);
    EXPECT_EQ(spotLog->Count("exit Van"), 1);
    EXPECT_EQ(spotLog->Count("stay Van"), 4);
}

TEST_F(PhysicsTriggers, ACallbackThatHidesTheTriggerGetsItsExitAndNoMoreStays) {
    // As a pick-up spot does: on the first stay the spot hides itself.
    BuildSpotAndVan(0);
    vanLog->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind == "stay") other.gameObject()->SetActive(false);
    };
    Steps(4);
    EXPECT_EQ(vanLog->events, (std::vector<std::string>{"enter Spot", "stay Spot", "exit Spot"}));
}

TEST_F(PhysicsTriggers, AnEnterCallbackThatRemovesTheOtherSideStopsItsPendingStay) {
    BuildSpotAndVan(0);
    spotLog->onEvent = [&](const std::string& kind, Collider&) {
        if (kind == "enter") van->SetActive(false);
    };
    Steps(3);
    EXPECT_EQ(spotLog->events, (std::vector<std::string>{"enter Van", "exit Van"}));
}

// A body of two colliders on child objects: one enter with the first, one exit after the last; the events
// reach the collider's own object and the body's object.
TEST_F(PhysicsTriggers, ABodyOfSeveralCollidersEntersOnceAndLeavesAfterItsLastCollider) {
    GameObject *root = nullptr, *front = nullptr;
    EventLog *rootLog = nullptr, *frontLog = nullptr;
    Build([&](Scene& s) {
        spot = Box(s, "Spot", {0, 1, 0}, {1, 2, 1}, true, "park");
        spotLog = spot->AddComponent<EventLog>();
        root = s.CreateObject("Van");
        root->transform().SetPosition({-6, 1, 0});
        Body(root, true);
        rootLog = root->AddComponent<EventLog>();
        front = Box(s, "Front", {-4.5f, 1, 0}, {2, 1, 1}, false, "Player", root);
        Box(s, "Rear", {-7.5f, 1, 0}, {2, 1, 1}, false, "Player", root);
        frontLog = front->AddComponent<EventLog>();
    });
    int insideSteps = 0;
    for (float x = -6.1f; x <= 6; x += 0.25f) {
        root->transform().SetPosition({x, 1, 0});
        Steps(1);
        // The front box covers x+0.5 .. x+2.5, the rear one x-2.5 .. x-0.5, the spot -0.5 .. 0.5.
        if (std::fabs(x) < 3) ++insideSteps;
    }
    EXPECT_EQ(spotLog->Count("enter Front") + spotLog->Count("enter Rear"), 1);
    EXPECT_EQ(spotLog->Count("exit Front") + spotLog->Count("exit Rear"), 1);
    // The front collider entered first and speaks for the van until the rear one has left.
    EXPECT_EQ(spotLog->Count("stay Front"), insideSteps);
    EXPECT_EQ(spotLog->Count("exit Front"), 1);
    EXPECT_EQ(rootLog->Count("enter Spot"), 1);
    EXPECT_EQ(rootLog->Count("exit Spot"), 1);
    EXPECT_EQ(frontLog->Count("enter Spot"), 1);
    EXPECT_EQ(frontLog->Count("exit Spot"), 1);
    EXPECT_EQ(frontLog->Count("stay Spot"), insideSteps);
}

TEST_F(PhysicsTriggers, ATriggerDoesNotPushAWalkerStandingInIt) {
    GameObject* walker = nullptr;
    EventLog* spotLog2 = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        spotLog2 = Box(s, "Ride", {0.3f, 1, 0}, {2, 2, 2}, true, "ride")->AddComponent<EventLog>();
        walker = s.CreateObject("Character");
        walker->transform().SetPosition({0, 0.9f, 0});
        walker->AddComponent<CapsuleCollider>(Vec3{}, 0.4f, 1.8f);
        Body(walker, false, 70)->SetFreezeRotation(true);
    });
    Steps(100);
    EXPECT_NEAR(walker->transform().Position().x, 0, 1e-3f);
    EXPECT_NEAR(walker->transform().Position().y, 0.9f, 0.02f);
    EXPECT_EQ(spotLog2->Count("enter Character"), 1);
    EXPECT_EQ(spotLog2->Count("stay Character"), 100);
}

TEST_F(PhysicsTriggers, AFastBodyDoesNotSkipAThinTrigger) {
    GameObject* ball = nullptr;
    EventLog* wallLog = nullptr;
    Build([&](Scene& s) {
        GameObject* wall = Box(s, "Gate", {5, 1, 0}, {0.05f, 4, 4}, true);
        wallLog = wall->AddComponent<EventLog>();
        ball = s.CreateObject("Ball");
        ball->transform().SetPosition({0, 1, 0});
        ball->AddComponent<SphereCollider>(Vec3{}, 0.1f);
        Body(ball)->SetUseGravity(false);
    });
    ball->GetComponent<Rigidbody>()->SetVelocity({60, 0, 0}); // 1.2 m per step, twelve times its radius
    Steps(10);
    EXPECT_GT(ball->transform().Position().x, 10);
    EXPECT_EQ(wallLog->Count("enter Ball"), 1);
    EXPECT_EQ(wallLog->Count("exit Ball"), 1);
}

TEST_F(PhysicsTriggers, ATeleportIsNotASweep) {
    GameObject* ball = nullptr;
    EventLog* wallLog = nullptr;
    Build([&](Scene& s) {
        GameObject* wall = Box(s, "Gate", {5, 1, 0}, {0.05f, 4, 4}, true);
        wallLog = wall->AddComponent<EventLog>();
        ball = s.CreateObject("Ball");
        ball->transform().SetPosition({0, 1, 0});
        ball->AddComponent<SphereCollider>(Vec3{}, 0.1f);
        Body(ball)->SetUseGravity(false);
    });
    Steps(2);
    ball->transform().SetPosition({10, 1, 0});
    Steps(2);
    EXPECT_TRUE(wallLog->events.empty());
}

TEST_F(PhysicsTriggers, GroundBuildingsAndOtherTriggersAreNotReported) {
    EventLog* zoneLog = nullptr;
    Build([&](Scene& s) {
        Ground(s);
        Box(s, "Building", {0, 2, 0}, {3, 4, 3});
        Box(s, "OtherZone", {0, 1, 0}, {5, 2, 5}, true);
        GameObject* zone = Box(s, "Zone", {0, 1, 0}, {6, 3, 6}, true);
        zoneLog = zone->AddComponent<EventLog>();
    });
    Steps(5);
    EXPECT_TRUE(zoneLog->events.empty());
    // A fixed collider that scripts move (a traffic car) is reported.
    scene->FindPath("/Building")->transform().SetPosition({0.5f, 2, 0});
    Steps(1);
    EXPECT_EQ(zoneLog->Count("enter Building"), 1);
}

TEST_F(PhysicsTriggers, AZoneOnABodyIgnoresItsOwnBodyAndReportsToIt) {
    EventLog *carLog = nullptr, *zoneLog = nullptr;
    Build([&](Scene& s) {
        GameObject* car = Box(s, "Car", {0, 1, 0}, {2, 1.5f, 4.5f}, false, "traffic");
        Body(car, true);
        carLog = car->AddComponent<EventLog>();
        // Overlaps its own car a little, as a careless layout would.
        GameObject* zone = Box(s, "Zone", {0, 1, 3}, {2, 1.5f, 2}, true, "Untagged", car);
        zoneLog = zone->AddComponent<EventLog>();
        Body(Box(s, "Van", {0, 1, 5.5f}, {2, 1.5f, 4}, false, "Player"), true);
    });
    Steps(2);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Van", "stay Van", "stay Van"}));
    EXPECT_EQ(carLog->events, zoneLog->events);
}

TEST_F(PhysicsTriggers, AnExitSentFromACallbackIsNotFollowedByTheInterruptedEnter) {
    BuildSpotAndVan(0);
    // The spot's script turns off the van's collider on enter; the van's script must not hear the enter
    // after the exit.
    spotLog->onEvent = [&](const std::string& kind, Collider&) {
        if (kind == "enter") van->GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Steps(2);
    EXPECT_EQ(vanLog->events, (std::vector<std::string>{"exit Spot"}));
    EXPECT_EQ(spotLog->events, (std::vector<std::string>{"enter Van", "exit Van"}));
}

// Traffic: cars are fixed colliders moved by their transforms, each with a stop zone in front of it.
// Whatever the moves, a zone holds exactly the car ahead when the gap is short.
TEST_F(PhysicsTriggers, ManyMovingZonesTrackTheCarsAhead) {
    constexpr int kLanes = 10, kCars = 20;
    std::vector<GameObject*> cars;
    std::vector<EventLog*> zones;
    const Quat heading = Quat::Euler(0, 30, 0);
    auto place = [&](int lane, float z) { return heading * Vec3{lane * 25.0f, 0.75f, z}; };
    Build([&](Scene& s) {
        Ground(s, 2000);
        for (int l = 0; l < kLanes; ++l)
            for (int c = 0; c < kCars; ++c) {
                GameObject* car = Box(s, "Car" + std::to_string(l) + "_" + std::to_string(c),
                                      place(l, c * 8.0f), {2, 1.5f, 4}, false, "traffic");
                car->transform().SetRotation(heading);
                // Zone from 2.1 to 5.1 ahead of the car's centre.
                GameObject* zone = Box(s, "Zone", {}, {2, 1.5f, 3}, true, "Untagged", car);
                zone->transform().SetLocalPosition({0, 0, 3.6f});
                cars.push_back(car);
                zones.push_back(zone->AddComponent<EventLog>());
            }
    });
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> gap(4.5f, 9.5f);
    std::vector<float> z(cars.size());
    for (int round = 0; round < 40; ++round) {
        for (int l = 0; l < kLanes; ++l) {
            float at = round * 1.5f;
            for (int c = 0; c < kCars; ++c) {
                float g = gap(rng);
                if (std::fabs(g - 7.1f) < 0.05f) g += 0.2f; // keep clear of touching
                at += g;
                z[size_t(l * kCars + c)] = at;
                cars[size_t(l * kCars + c)]->transform().SetPosition(place(l, at));
            }
        }
        Steps(1);
        for (int l = 0; l < kLanes; ++l)
            for (int c = 0; c < kCars; ++c) {
                size_t i = size_t(l * kCars + c);
                bool expect = c + 1 < kCars && z[i + 1] - z[i] < 7.1f;
                int held = 0;
                for (GameObject* other : cars)
                    held += zones[i]->Inside(other->Name());
                ASSERT_EQ(held, expect ? 1 : 0) << "lane " << l << " car " << c << " round " << round;
                if (expect) {
                    ASSERT_EQ(zones[i]->Inside(cars[i + 1]->Name()), 1);
                }
            }
    }
    for (EventLog* zone : zones)
        EXPECT_EQ(zone->Count("enter Ground"), 0);
}

} // namespace
