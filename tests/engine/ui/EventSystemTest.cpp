/*
 * Feeds simulated fingers to the UI and checks which object hears them: clicks, pointer triggers,
 * the selection, pressed pictures and drags in the world, with one test for rect layout. A test
 * makes its objects inside Build, gives presses and moves to In(), and looks at the result after
 * Frames() or Tap(). Bound operations are found by name through the registration below and write
 * to probe->calls, a log that grows until it is cleared, so an expectation covers everything since
 * then. Positions count from the bottom left of a 1280 by 720 canvas unless a test changes the
 * screen size.
 */
#include <gtest/gtest.h>

#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Screen.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestKit.h"

namespace cv::uitest {

// AddClick and AddBinding refer to these methods by the strings given here, so a renamed string
// breaks the tests that bind it. "NoSuchOp" must stay out of this list: a later test relies on it
// not being found.
CV_REGISTER_CLASS(UiProbe) {
    r.Op("Hit", &UiProbe::Hit);
    r.Op("HitInt", &UiProbe::HitInt);
    r.Op("HitFloat", &UiProbe::HitFloat);
    r.Op("HitBool", &UiProbe::HitBool);
    r.Op("HitText", &UiProbe::HitText);
    r.Op("HitObject", &UiProbe::HitObject);
}

namespace {

using Strings = std::vector<std::string>;

TEST_F(UiFixture, ClickCallsTheBoundOperationOnceWithItsArgument) {
    GameObject* dialog = nullptr;
    struct Case {
        const char* op;
        // Called inside Build and not while the table is filled, because dialog is still null at
        // that point. The last entry captures dialog by reference and so picks up the object once
        // it exists. An empty function selects the AddClick overload without an argument.
        std::function<Value()> arg;
        const char* expected;
    };
    std::vector<Case> cases = {
        {"Hit", nullptr, "Hit"},
        {"HitInt", [] { return Value(3); }, "Int 3"},
        {"HitFloat", [] { return Value(0.5f); }, "Float 0.5"},
        {"HitBool", [] { return Value(true); }, "Bool True"},
        {"HitText", [] { return Value("go"); }, "Text go"},
        {"HitObject", [&] { return Value(dialog); }, "Object Dialog"},
    };
    std::vector<Button*> buttons;
    Build([&](Scene& s) {
        dialog = s.CreateObject("Dialog");
        for (size_t i = 0; i < cases.size(); ++i) {
            Button* b = ButtonBox("B" + std::to_string(i), {float(i) * 150, 0}, {100, 100});
            if (cases[i].arg)
                b->AddClick(probe, cases[i].op, cases[i].arg());
            else
                b->AddClick(probe, cases[i].op);
            buttons.push_back(b);
        }
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        probe->calls.clear();
        // Buttons are 100 wide and start 150 apart, so this is the middle of button i: 50 for the
        // first, 200 for the second, 800 for the sixth.
        In().PointerDown(0, float(i) * 150 + 50, 50);
        Frames();
        EXPECT_TRUE(probe->calls.empty()) << "a press alone is no click: " << cases[i].op;
        In().PointerUp(0);
        Frames();
        EXPECT_EQ(probe->calls, Strings{cases[i].expected}) << cases[i].op;
        // Idle frames would reveal a click that is sent again after the release.
        Frames(3);
        EXPECT_EQ(probe->calls.size(), 1u) << "clicked once only: " << cases[i].op;
    }
}

TEST_F(UiFixture, PressOnAButtonAndReleaseElsewhereIsNoClick) {
    Button* b = nullptr;
    std::vector<std::string> ups;
    Build([&](Scene&) {
        b = ButtonBox("B", {100, 100}, {100, 100});
        b->AddClick(probe, "Hit");
        b->gameObject()->AddComponent<EventTrigger>()->AddCallback(
            EventTriggerType::PointerUp, nullptr, "up",
            [&](const PointerEventData&) { ups.push_back("up"); });
    });
    In().PointerDown(0, 150, 150);
    Frames();
    // PointerUp takes no position, so this move decides where the finger lifts. Both reach the UI
    // in one frame, well outside the button, which ends at 200.
    In().PointerMove(0, 600, 600);
    In().PointerUp(0);
    Frames();
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_EQ(ups, Strings{"up"}) << "the release still reaches the pressed control";

    // Sliding off and back on before the release is a click again.
    In().PointerDown(0, 150, 150);
    Frames();
    // The finger spends a whole frame outside, so the button does see it leave. The return to
    // (160, 160) and the release then share a frame, and the click must be judged by the place of
    // the release.
    In().PointerMove(0, 600, 600);
    Frames();
    In().PointerMove(0, 160, 160);
    In().PointerUp(0);
    Frames();
    EXPECT_EQ(probe->calls, Strings{"Hit"});
}

TEST_F(UiFixture, InactiveCoveredOrNonInteractableButtonsGetNoClick) {
    struct Case {
        const char* name;
        // Runs after Build on a finished scene, so a case can add covers or move the button
        // without a setup of its own.
        std::function<void(UiFixture&, Button*)> arrange;
        bool clicks;
    };
    std::vector<Case> cases = {
        {"plain", [](UiFixture&, Button*) {}, true},
        {"inactive", [](UiFixture&, Button* b) { b->gameObject()->SetActive(false); }, false},
        {"parent inactive",
         [](UiFixture& f, Button* b) {
             GameObject* group = f.scene->CreateObject("Group", f.canvas);
             // Only the group is switched off; the button's own active flag stays set, so the
             // check has to look at its parents too.
             b->gameObject()->SetParent(group);
             group->SetActive(false);
         },
         false},
        {"covered by a later panel",
         [](UiFixture& f, Button*) {
             f.Box("Cover", {0, 0}, {400, 400});
         },
         false},
        {"under a panel that catches nothing",
         [](UiFixture& f, Button*) {
             f.Box("Glass", {0, 0}, {400, 400})->GetComponent<Image>()->raycastTarget = false;
         },
         true},
        {"panel earlier in order lies below",
         [](UiFixture& f, Button* b) {
             GameObject* under = f.Box("Under", {0, 0}, {400, 400});
             // Move the button after the panel: later siblings are on top.
             b->gameObject()->SetParent(under);
             // The button was made before the panel and starts below it. Going into Under and back
             // out makes it the last child of the canvas.
             b->gameObject()->SetParent(f.canvas);
         },
         true},
        {"not interactable", [](UiFixture&, Button* b) { b->interactable = false; }, false},
        {"button disabled", [](UiFixture&, Button* b) { b->SetEnabled(false); }, false},
        {"flattened to zero width",
         [](UiFixture&, Button* b) {
             // The button stays active and interactable here; only its area is gone, so the hit
             // test itself has to miss it.
             b->transform().SetLocalScale({0, 1, 1});
         },
         false},
        {"its own label on top",
         [](UiFixture& f, Button* b) {
             GameObject* label = f.scene->CreateObject("Label", b->gameObject());
             // The label fills the whole button, so the tap can land on a child that has no
             // Button. The click then has to find its way up to the parent.
             label->AddComponent<RectTransform>()->Stretch();
             label->AddComponent<Text>()->text = "Play";
         },
         true},
    };
    for (auto& c : cases) {
        Button* b = nullptr;
        // The log is not cleared between cases; the counts of 0 or 1 rely on each Build starting
        // with an empty one.
        Build([&](Scene&) {
            b = ButtonBox("B", {100, 100}, {100, 100});
            b->AddClick(probe, "Hit");
        });
        c.arrange(*this, b);
        // The middle of the button, which spans 100 to 200, and also inside the 400 wide panels
        // that some cases add.
        Tap({150, 150});
        EXPECT_EQ(probe->calls.size(), c.clicks ? 1u : 0u) << c.name;
    }
}

TEST_F(UiFixture, CanvasesStackBySortingOrder) {
    Button *low = nullptr, *high = nullptr;
    Canvas* top = nullptr;
    Build([&](Scene& s) {
        GameObject* overlay = s.CreateObject("Overlay");
        top = overlay->AddComponent<Canvas>();
        top->sortingOrder = 10;
        high = ButtonBox("Ad", {0, 0}, {200, 200}, overlay);
        high->AddClick(probe, "HitText", Value("ad"));
        // Both buttons cover the same square and this one is made last, so creation order alone
        // would put it on top. The sorting order of 10 has to outweigh that.
        low = ButtonBox("Game", {0, 0}, {200, 200}); // on the first canvas, made later
        low->AddClick(probe, "HitText", Value("game"));
    });
    Tap({100, 100});
    EXPECT_EQ(probe->calls, Strings{"Text ad"});
    top->gameObject()->SetActive(false);
    Tap({100, 100});
    EXPECT_EQ(probe->calls, (Strings{"Text ad", "Text game"})) << "a hidden canvas catches nothing";
}

TEST_F(UiFixture, TheSelectedObjectFollowsPresses) {
    Button *a = nullptr, *b = nullptr, *off = nullptr;
    GameObject* panel = nullptr;
    Build([&](Scene&) {
        a = ButtonBox("A", {0, 0}, {100, 100});
        b = ButtonBox("B", {200, 0}, {100, 100});
        off = ButtonBox("Off", {400, 0}, {100, 100});
        off->interactable = false;
        panel = Box("Panel", {600, 0}, {100, 100});
    });
    struct Step {
        Vec2 at;
        GameObject* expected;
        const char* what;
    };
    // Filled after Build because the entries read a and b. Each step that expects null follows one
    // that selected a button, so a selection that is merely left alone cannot pass for a cleared
    // one.
    std::vector<Step> steps = {
        {{50, 50}, a->gameObject(), "a button"},
        {{250, 50}, b->gameObject(), "another button"},
        {{650, 50}, nullptr, "a plain panel clears it"},
        {{50, 50}, a->gameObject(), "a button again"},
        {{900, 600}, nullptr, "the 3D view clears it"},
        {{250, 50}, b->gameObject(), "b again"},
        {{450, 50}, nullptr, "a control that is not interactable clears it"},
    };
    // Checked twice per step: the selection changes on the press already, and the release must not
    // alter it.
    for (auto& s : steps) {
        In().PointerDown(0, s.at.x, s.at.y);
        Frames();
        EXPECT_EQ(Events().CurrentSelectedGameObject(), s.expected) << "while pressing " << s.what;
        In().PointerUp(0);
        Frames();
        EXPECT_EQ(Events().CurrentSelectedGameObject(), s.expected) << "after releasing " << s.what;
    }
    // A destroyed selection reads as none.
    In().PointerDown(0, 250, 50);
    Frames();
    // The finger is still down, so the button goes away while it is both pressed and selected.
    Destroy(b->gameObject());
    Frames();
    EXPECT_EQ(Events().CurrentSelectedGameObject(), nullptr);
}

// A script that listens for pointer-up on whatever is selected, adding itself once, as the drag camera does.
class UpListener : public Behaviour {
  public:
    int ups = 0;
    void LateUpdate() override {
        GameObject* sel = EventSystem::Current().CurrentSelectedGameObject();
        if (!sel) return;
        EventTrigger* t = sel->GetComponent<EventTrigger>();
        if (!t) t = sel->AddComponent<EventTrigger>();
        // Each frame makes a new lambda, and callables cannot be compared, so a repeat can only be
        // told by the event type, the owner and the name. Passing this as the owner also ties the
        // entry to the listener's life.
        t->AddOnce(EventTriggerType::PointerUp, this, "OnPointerUp",
                   [this](const PointerEventData&) { ++ups; });
    }
};

TEST_F(UiFixture, APointerUpListenerAddedOnEveryFrameIsRegisteredOnceAndFiresOnRelease) {
    Button* b = nullptr;
    UpListener* listener = nullptr;
    Build([&](Scene& s) {
        b = ButtonBox("B", {0, 0}, {100, 100});
        listener = s.CreateObject("Cam")->AddComponent<UpListener>();
    });
    for (int round = 1; round <= 3; ++round) {
        In().PointerDown(0, 50, 50);
        // Five held frames mean five AddOnce calls. If each one added an entry, the first release
        // would raise ups to at least 5 instead of 1.
        Frames(5);
        In().PointerUp(0);
        Frames();
        EXPECT_EQ(listener->ups, round);
    }
    EventTrigger* t = b->gameObject()->GetComponent<EventTrigger>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->triggers.size(), 1u);

    // Once the listener's owner is gone its callback is skipped instead of running on a freed object.
    Destroy(listener->gameObject());
    Frames();
    In().PointerDown(0, 50, 50);
    Frames();
    In().PointerUp(0);
    Frames();
    // The entry of the destroyed listener stays in the list; it is passed over when the event
    // fires, not removed.
    EXPECT_EQ(t->triggers.size(), 1u);
}

TEST_F(UiFixture, TwoFingersPressTwoControlsInTheSameFrame) {
    Build([&](Scene&) {
        auto* steer = Box("Steer", {0, 0}, {200, 200})->AddComponent<EventTrigger>();
        steer->AddBinding(EventTriggerType::PointerDown, probe, "HitInt", {Value(-1)});
        steer->AddBinding(EventTriggerType::PointerUp, probe, "HitInt", {Value(0)});
        auto* pedal = Box("Pedal", {1000, 0}, {200, 200})->AddComponent<EventTrigger>();
        pedal->AddBinding(EventTriggerType::PointerDown, probe, "HitFloat", {Value(1.0f)});
        pedal->AddBinding(EventTriggerType::PointerUp, probe, "HitFloat", {Value(0.0f)});
    });
    // Finger 0 lands in the middle of Steer (0 to 200) and finger 1 in the middle of Pedal (1000
    // to 1200). The expected log also fixes the order within the frame: finger 0 first.
    In().PointerDown(0, 100, 100);
    In().PointerDown(1, 1100, 100);
    Frames();
    EXPECT_EQ(probe->calls, (Strings{"Int -1", "Float 1"}));
    probe->calls.clear();
    Frames(10);
    EXPECT_TRUE(probe->calls.empty()) << "holding sends nothing more";
    In().PointerUp(1);
    Frames();
    EXPECT_EQ(probe->calls, Strings{"Float 0"}) << "lifting one finger releases only its control";
    In().PointerUp(0);
    Frames();
    EXPECT_EQ(probe->calls, (Strings{"Float 0", "Int 0"}));
}

TEST_F(UiFixture, RectLayoutFollowsAnchorsPivotAndScreen) {
    GameObject *corner = nullptr, *bar = nullptr, *child = nullptr;
    Build([&](Scene& s) {
        corner = s.CreateObject("Corner", canvas);
        auto* rt = corner->AddComponent<RectTransform>();
        // With anchors and pivot all at the top right, the anchored position is the offset between
        // the two top right corners: 1280 - 10 = 1270 and 720 - 20 = 700. The size then puts the
        // bottom left at (1070, 600).
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
        rt->sizeDelta = {200, 100};
        rt->SetAnchoredPosition({-10, -20});
        bar = s.CreateObject("Bar", canvas);
        // The pairs are insets, left and bottom first, then right and top: the right edge is 1280
        // - 10 = 1270 and the top edge 720 - 680 = 40.
        bar->AddComponent<RectTransform>()->Stretch({10, 0}, {10, 680});
        child = s.CreateObject("Child", corner);
        auto* c = child->AddComponent<RectTransform>();
        c->Place({0, 0}, {50, 50}, {0, 0});
    });
    // Index 0 is the bottom left corner and index 2 the top right, with y growing upwards.
    auto corners = UiScreenCorners(*corner);
    EXPECT_EQ(corners[2], (Vec2{1270, 700})) << "top right, 10 in and 20 down";
    EXPECT_EQ(corners[0], (Vec2{1070, 600}));
    EXPECT_EQ(UiScreenCorners(*bar)[0], (Vec2{10, 0}));
    EXPECT_EQ(UiScreenCorners(*bar)[2], (Vec2{1270, 40}));
    EXPECT_EQ(UiScreenCorners(*child)[0], (Vec2{1070, 600})) << "children are placed inside their parent";
    // The UI object's world position is its pivot in reference pixels.
    EXPECT_EQ(corner->transform().Position(), (Vec3{1270, 700, 0}));

    // A wider screen keeps the corner in the corner.
    Screen::SetPixelSize(2560, 1080);
    // No frame runs in this test after Build, so the new screen size reaches the rects only
    // through this call.
    Canvas::LayoutAll();
    Vec2 size = Screen::CanvasSize();
    EXPECT_GT(size.x, 1280);
    auto wide = UiScreenCorners(*corner);
    EXPECT_NEAR(wide[2].x, size.x - 10, 1e-3);
    EXPECT_NEAR(wide[2].y, size.y - 20, 1e-3);

    // A script moving the transform moves the element; the layout keeps it there.
    Screen::SetPixelSize(1280, 720);
    Canvas::LayoutAll();
    // The next pass has to take this move into the child's own placement; otherwise it would put
    // the child back at its parent's bottom left corner.
    child->transform().SetPosition({640, 360, 0});
    Canvas::LayoutAll();
    EXPECT_EQ(child->transform().Position(), (Vec3{640, 360, 0}));
}

TEST_F(UiFixture, APressedButtonShowsItsPressedPicture) {
    Button* b = nullptr;
    Build([&](Scene&) {
        b = ButtonBox("B", {0, 0}, {100, 100});
        b->gameObject()->GetComponent<Image>()->sprite = "icon_bus";
        b->pressedSprite = "icon_bus_pressed";
    });
    EXPECT_EQ(b->CurrentSprite(), "icon_bus");
    In().PointerDown(0, 50, 50);
    Frames();
    EXPECT_EQ(b->CurrentSprite(), "icon_bus_pressed");
    // The finger is still down but no longer over the button, which shows that the pressed picture
    // needs both.
    In().PointerMove(0, 500, 500);
    Frames();
    EXPECT_EQ(b->CurrentSprite(), "icon_bus") << "a finger slid off shows the normal picture";
    In().PointerUp(0);
    Frames();
    EXPECT_EQ(b->CurrentSprite(), "icon_bus");
}

TEST_F(UiFixture, AClickWhoseTargetIsGoneIsLoggedAndSkipped) {
    Button* b = nullptr;
    GameObject* dialog = nullptr;
    Build([&](Scene& s) {
        dialog = s.CreateObject("Dialog");
        b = ButtonBox("B", {0, 0}, {100, 100});
        b->AddClick(probe, "HitObject", Value(dialog));
        b->AddClick(probe, "NoSuchOp");
    });
    Destroy(dialog);
    Frames();
    // Drops what was logged so far, so the next Take holds only the lines written by the tap.
    Log::Take();
    // Runs both bindings: the one with the destroyed argument is still called, and the unknown
    // operation leaves an error as the last line.
    Tap({50, 50});
    EXPECT_EQ(probe->calls, Strings{"Object null"}) << "a destroyed argument arrives as null";
    auto lines = Log::Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().error);
    EXPECT_NE(lines.back().text.find("NoSuchOp"), std::string::npos);

    // Now the target itself goes, not just an argument. probe must not be read after this, so the
    // log is the only thing left to check.
    Destroy(probe->gameObject());
    Frames();
    Tap({50, 50});
    lines = Log::Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].text.find("no longer exists"), std::string::npos);
}

TEST_F(UiFixture, AClickThatDestroysItsOwnScreenIsSafe) {
    Button* b = nullptr;
    Build([&](Scene&) {
        GameObject* screen = Box("Screen", {0, 0}, {400, 400});
        b = ButtonBox("Close", {0, 0}, {100, 100}, screen);
        // Captures screen by value, since it is a local of the Build lambda and is gone when the
        // click comes. The listener destroys the button's own parent during the click, yet Hit is
        // still expected, so the rest of the click must not be cut short.
        b->AddClickListener([screen] { Destroy(screen); });
        b->AddClick(probe, "Hit");
    });
    Tap({50, 50});
    EXPECT_EQ(probe->calls, Strings{"Hit"});
    Frames();
    EXPECT_EQ(scene->FindPath("/Canvas/Screen"), nullptr);
    // The same spot is now empty, so the count stays at the 1 from the first tap.
    Tap({50, 50});
    EXPECT_EQ(probe->calls.size(), 1u);
}

// Records its pointer drags, as a script on a collider does.
class DragProbe : public Behaviour {
  public:
    int drags = 0;
    float lastMouseX = 0;
    void OnPointerDrag() override {
        ++drags;
        // Read during the callback, so it holds the mouse movement of that very frame.
        lastMouseX = Input::GetAxis("Mouse X");
    }
};

TEST_F(UiFixture, APressThatMeetsNoUiGoesToTheWorldAndDragsEachFrame) {
    DragProbe* world = nullptr;
    std::vector<Vec2> picks;
    Build([&](Scene& s) {
        world = s.CreateObject("GameManager")->AddComponent<DragProbe>();
        Box("Panel", {0, 0}, {100, 100});
    });
    // Returns the same object for any point; picks therefore tells whether the world was asked at
    // all, and where.
    Events().SetWorldPicker([&](Vec2 p) {
        picks.push_back(p);
        return world->gameObject();
    });
    // Panel has no control on it, but its picture alone is enough to keep the press from the
    // world.
    In().PointerDown(0, 50, 50);
    Frames(3);
    EXPECT_TRUE(picks.empty()) << "a press on UI never reaches the world";
    EXPECT_EQ(world->drags, 0);
    In().PointerUp(0);
    Frames();

    In().PointerDown(0, 640, 360);
    Frames();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], (Vec2{640, 360}));
    EXPECT_EQ(world->drags, 0) << "dragging starts the frame after the press";
    In().PointerMove(0, 660, 360);
    Frames();
    EXPECT_EQ(world->drags, 1);
    EXPECT_FLOAT_EQ(world->lastMouseX, 2.0f) << "20 pixels of movement";
    // The finger rests during these two frames and the count still goes from 1 to 3: a drag is
    // sent for each held frame, not for each movement.
    Frames(2);
    EXPECT_EQ(world->drags, 3);
    In().PointerUp(0);
    Frames(2);
    EXPECT_EQ(world->drags, 3);
}

TEST_F(UiFixture, ClicksWaitWhileTheApplicationIsInTheBackground) {
    Build([&](Scene&) { ButtonBox("B", {0, 0}, {100, 100})->AddClick(probe, "Hit"); });
    engine.SetApplicationPaused(true);
    Tap({50, 50});
    EXPECT_TRUE(probe->calls.empty());
    engine.SetApplicationPaused(false);
    // One frame has to work off the waiting press and release in their order, giving exactly one
    // click.
    Frames();
    EXPECT_EQ(probe->calls, Strings{"Hit"}) << "press and release both apply after the resume";
}

} // namespace
} // namespace cv::uitest
