// The diagnostic stage trigger: it logs what it meets and changes nothing.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/mission/Trigger.h"

namespace {
using namespace cv;

TEST(MissionTrigger, LogsTheVolumesItMeetsAndResetsTheParkBarWhenItStarts) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine e(o);
    GameObject *body = nullptr, *bar = nullptr;
    Image* fill = nullptr;
    std::vector<GameObject*> spots;
    e.BuildScene(3, [&](Scene& s) {
        bar = s.CreateObject("ParkBar");
        fill = s.CreateObject("Fill", bar)->AddComponent<Image>();
        // A non-zero start makes the reset on the first frame visible. The trigger is given only
        // the parent bar, so it has to reach this child image itself.
        fill->SetFillAmount(0.7f);
        const char* tags[] = {"park", "drop", "gang", "anim1", "pick"};
        for (int i = 0; i < 5; ++i) {
            GameObject* spot = s.CreateObject(std::string("Spot ") + tags[i]);
            spot->SetTag(tags[i]);
            // Spots 20 apart with boxes 4 wide keep the body, 1 wide, from touching two at once.
            spot->transform().SetPosition({i * 20.0f, 0, 0});
            spot->AddComponent<BoxCollider>(Vec3{}, Vec3{4, 4, 4})->SetTrigger(true);
            spots.push_back(spot);
        }
        body = s.CreateObject("Body");
        // Starts clear of every spot, so nothing is met before the first case.
        body->transform().SetPosition({0, 0, 50});
        body->AddComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
        body->AddComponent<Rigidbody>()->SetKinematic(true);
        body->AddComponent<Trigger>()->parkbar = bar;
    });
    e.Frame(1.0 / 60);
    EXPECT_EQ(fill->FillAmount(), 0);

    struct Case {
        int spot;
        std::vector<std::string> lines; // enter and first stay, in order
    } cases[] = {{0, {"On ENter", "Collider name Spot park", "pick"}},
                 {1, {"On ENter", "Drop"}},
                 {2, {"Gange"}},
                 {3, {"Anim1"}},
                 {4, {}}};
    for (const Case& c : cases) {
        body->transform().SetPosition(spots[size_t(c.spot)]->transform().Position());
        Log::Take();
        // If fixedDelta were 0.02 with 0.015 accumulated, this frame would last 0.005001: enough
        // for one step despite rounding, too short for a second that could repeat the stay lines.
        e.Frame(e.Clock().fixedDelta - e.Clock().fixedAccumulator + 1e-6); // exactly one physics step
        std::vector<std::string> got;
        for (auto& l : Log::Take())
            got.push_back(l.text);
        // The step that enters a spot also leaves the previous one, so an exact match shows that
        // leaving logs nothing.
        EXPECT_EQ(got, c.lines) << c.spot;
    }
}

} // namespace
