/*
 * Runs the touch widgets inside a real engine and checks what they pass on: listener calls, input
 * axes and buttons, and values read back by name. Each test builds a scene with the shared
 * fixture, then acts on it through the input model, the automation commands, the registry or
 * direct calls. Pointer input is given a frame to take effect before its result is read, so the
 * number of frames stepped is part of what is tested. Clicks gather in the probe's call list,
 * which grows through a test, so later counts include earlier calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Automation.h"
#include "engine/core/Registry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Tap.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchJoystick.h"
#include "tests/engine/ui/UiTestKit.h"

namespace cv::uitest {
namespace {

using Strings = std::vector<std::string>;

TEST_F(UiFixture, ASliderFiresItsEventOnlyWhenItsValueChanges) {
    Slider* s = nullptr;
    std::vector<float> seen;
    Build([&](Scene&) {
        s = Box("Music", {100, 100}, {400, 40})->AddComponent<Slider>();
        // Set before a listener exists and without notifying, so the SetValue(1) after the build
        // is truly a write of the value already held.
        s->SetValueWithoutNotify(1);
        // Three kinds of listener share one slider: a registered operation without the value, one
        // that receives it, and a plain function. A single change has to reach all of them, in the
        // order they were added for the two that the probe records.
        s->AddValueChanged(probe, "Hit");
        s->AddValueChangedWithValue(probe, "HitFloat");
        s->AddValueChangedListener([&](float v) { seen.push_back(v); });
    });
    s->SetValue(1);
    EXPECT_TRUE(probe->calls.empty()) << "restoring the value it has fires nothing";
    s->SetValue(0.4f);
    EXPECT_EQ(probe->calls, (Strings{"Hit", "Float 0.4"}));
    s->SetValue(0.4f);
    EXPECT_EQ(probe->calls.size(), 2u);
    s->SetValue(1.7f);
    EXPECT_EQ(s->GetValue(), 1.0f);
    // The comparison has to be made after clamping: 3.0 differs from 1.7, yet both become 1, so
    // this second write is no change.
    s->SetValue(3.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.4f, 1.0f})) << "1.7 and 3 both clamp to 1: one change";

    // Writes through the registry (the driver's `set Slider.value`) follow the same rule.
    std::string err;
    // The same value is written twice, and both writes succeed, but only the first adds an entry
    // to the two already heard.
    ASSERT_TRUE(Registry::Set(*s, "value", Value(0.25), &err)) << err;
    ASSERT_TRUE(Registry::Set(*s, "value", Value(0.25), &err)) << err;
    EXPECT_EQ(seen.size(), 3u);

    // A drag sets it from the finger's place along the slider.
    In().PointerDown(0, 100, 120);
    // The slider spans x = 100 to 500, so a press on its left edge gives (100 - 100) / 400 = 0.
    // The press alone sets the value, before any movement.
    Frames();
    EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
    // (400 - 100) / 400 = 0.75. The later move to 900 would give 2 and is held at 1.
    In().PointerMove(0, 400, 120);
    Frames();
    EXPECT_FLOAT_EQ(s->GetValue(), 0.75f);
    In().PointerMove(0, 900, 500);
    Frames();
    EXPECT_FLOAT_EQ(s->GetValue(), 1.0f) << "dragging past the end, even off the slider, holds it at 1";
    In().PointerUp(0);
    Frames();
    // The whole history in order: no entry equals the one before it, and letting go of the slider
    // adds none.
    EXPECT_EQ(seen, (std::vector<float>{0.4f, 1.0f, 0.25f, 0.0f, 0.75f, 1.0f}));
}

TEST_F(UiFixture, FillAmountIsClampedToZeroToOne) {
    Image* img = nullptr;
    Build([&](Scene&) { img = Box("Bar", {0, 0}, {100, 10})->GetComponent<Image>(); });
    struct Case {
        float in, out;
    };
    // NAN has its own case because it compares false with both bounds, so a clamp made of plain
    // comparisons could let it through. Here it must become 0.
    for (Case c : {Case{1.3f, 1}, Case{-0.2f, 0}, Case{0.5f, 0.5f}, Case{1, 1}, Case{0, 0}, Case{NAN, 0}}) {
        img->SetFillAmount(c.in);
        EXPECT_EQ(img->FillAmount(), c.out) << c.in;
        // Moves the amount away from the expected result between the two checks. With 0.5, for
        // instance, a registry write that did nothing would otherwise still read back 0.5 and
        // pass.
        img->SetFillAmount(0.7f);
        std::string err;
        ASSERT_TRUE(Registry::Set(*img, "fillAmount", Value(double(c.in)), &err)) << err;
        Value v;
        ASSERT_TRUE(Registry::Get(*img, "fillAmount", v));
        EXPECT_FLOAT_EQ(float(v.AsNumber()), c.out) << "through the registry: " << c.in;
    }
}

TEST_F(UiFixture, UiMembersTheDriverReaches) {
    Text* label = nullptr;
    Image* icon = nullptr;
    Button* button = nullptr;
    Animator* anim = nullptr;
    Build([&](Scene& s) {
        label = s.CreateObject("Label", canvas)->AddComponent<Text>();
        GameObject* iconObj = Box("Icon", {0, 0}, {100, 100});
        icon = iconObj->GetComponent<Image>();
        button = iconObj->AddComponent<Button>();
        anim = iconObj->AddComponent<Animator>();
        anim->AddBool("IconsChanged");
        button->AddClick(probe, "Hit");
    });
    std::string err;
    ASSERT_TRUE(Registry::Set(*label, "text", Value("05:00"), &err)) << err;
    EXPECT_EQ(label->text, "05:00");
    ASSERT_TRUE(Registry::Set(*icon, "sprite", Value("icon_taxi"), &err)) << err;
    ASSERT_TRUE(Registry::Set(*button, "pressedSprite", Value("icon_taxi_pressed"), &err)) << err;
    EXPECT_EQ(icon->sprite, "icon_taxi");
    EXPECT_EQ(button->pressedSprite, "icon_taxi_pressed");

    Value v;
    // Animator flags are reached by the name they were added under, not by a fixed member, so a
    // name that was never added has to fail rather than read as false.
    ASSERT_TRUE(Registry::Get(*anim, "IconsChanged", v));
    EXPECT_EQ(std::get<bool>(v.v), false);
    anim->SetBool("IconsChanged", true);
    ASSERT_TRUE(Registry::Get(*anim, "IconsChanged", v));
    EXPECT_EQ(std::get<bool>(v.v), true);
    ASSERT_TRUE(Registry::Set(*anim, "IconsChanged", Value(false), &err)) << err;
    EXPECT_FALSE(anim->GetBool("IconsChanged"));
    EXPECT_FALSE(Registry::Get(*anim, "Missing", v));
    // A number is refused for a flag instead of being turned into true.
    EXPECT_FALSE(Registry::Set(*anim, "IconsChanged", Value(3), &err));

    Value result;
    ASSERT_TRUE(Registry::Call(*button, "Click", {}, &result, &err)) << err;
    EXPECT_EQ(probe->calls, Strings{"Hit"});
    button->interactable = false;
    // The call itself succeeds on a disabled button. The refusal is in the result, which is false,
    // so a caller has to look at both.
    ASSERT_TRUE(Registry::Call(*button, "Click", {}, &result, &err)) << err;
    EXPECT_EQ(std::get<bool>(result.v), false);
    EXPECT_EQ(probe->calls.size(), 1u) << "a button that is not interactable does not click";
}

TEST_F(UiFixture, AJoystickFeedsItsAxesWhileDragged) {
    TouchJoystick* stick = nullptr;
    GameObject* knob = nullptr;
    Build([&](Scene& s) {
        GameObject* base = Box("Stick", {100, 100}, {200, 200}); // centre (200, 200)
        stick = base->AddComponent<TouchJoystick>();
        // An axis is the finger's offset from the centre divided by this range, so a finger at x =
        // 250 gives (250 - 200) / 100 = 0.5.
        stick->movementRange = 100;
        knob = s.CreateObject("Knob", base);
        knob->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {50, 50});
        stick->handle = knob;
    });
    struct Step {
        Vec2 finger;
        Vec2 axes;
    };
    In().PointerDown(3, 250, 200);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move X"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move Y"), 0.0f);
    // The steps cover a plain offset, -80 / 100 = -0.8, then an overshoot of 300 held at 1, then a
    // diagonal. For the diagonal the offset (100, 100) is about 141 long and is shortened to
    // length 1, giving 0.7071 on each axis rather than 1 on both.
    for (Step st : {Step{{200, 120}, {0, -0.8f}}, Step{{500, 200}, {1, 0}},
                    Step{{300, 300}, {0.70710678f, 0.70710678f}}}) {
        In().PointerMove(3, st.finger.x, st.finger.y);
        Frames();
        EXPECT_NEAR(Input::GetAxisRaw("Joystick Move X"), st.axes.x, 1e-5)
            << st.finger.x << "," << st.finger.y;
        EXPECT_NEAR(Input::GetAxisRaw("Joystick Move Y"), st.axes.y, 1e-5)
            << st.finger.x << "," << st.finger.y;
    }
    // The last step left the finger 100 right of the centre, but the knob stops at 70.71, the same
    // shortened offset that the axes report.
    EXPECT_NEAR(knob->transform().Position().x, 200 + 70.710678f, 1e-3)
        << "the knob follows, inside its range";
    In().PointerUp(3);
    Frames();
    EXPECT_EQ(Input::GetAxis("Joystick Move X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Joystick Move Y"), 0.0f);

    // Hiding the stick under a held finger lets the axes go.
    In().PointerDown(3, 300, 200);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move X"), 1.0f);
    // No release is sent for this finger, so the axis can only return to zero because the stick
    // was hidden.
    stick->gameObject()->SetActive(false);
    Frames();
    EXPECT_EQ(Input::GetAxis("Joystick Move X"), 0.0f);
}

TEST_F(UiFixture, HoldButtonsFeedVirtualButtonsAndAxes) {
    Build([&](Scene&) {
        auto* left = Box("Left", {0, 0}, {100, 100})->AddComponent<TouchButton>();
        left->axisName = "Horizontal";
        left->axisValue = -1;
        auto* fire = Box("Fire", {1100, 0}, {100, 100})->AddComponent<TouchButton>();
        fire->buttonName = "Fire";
    });
    // Two fingers are held at once, each on its own control, to show that the controls do not
    // disturb each other.
    In().PointerDown(0, 50, 50);
    In().PointerDown(1, 1150, 50);
    Frames();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetButton("Fire"));
    EXPECT_TRUE(Input::GetButtonDown("Fire"));
    // With the finger still down, the button stays held, but its down edge lasts for one frame
    // only.
    Frames();
    EXPECT_TRUE(Input::GetButton("Fire"));
    EXPECT_FALSE(Input::GetButtonDown("Fire"));
    In().PointerUp(1);
    Frames();
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_TRUE(Input::GetButtonUp("Fire"));
    // Lifting the second finger must not drop the axis that the first one still holds.
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    In().PointerUp(0);
    Frames();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(UiFixture, TapPressesInTheNextFrameAndReleasesInTheOneAfter) {
    Button* b = nullptr;
    Build([&](Scene&) {
        b = ButtonBox("Play", {500, 300}, {200, 100});
        b->AddClick(probe, "HitText", Value("click"));
        b->gameObject()->AddComponent<EventTrigger>()->AddBinding(EventTriggerType::PointerDown, probe,
                                                                  "HitText", {Value("down")});
    });
    const auto* tap = Automation::Find("tap");
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ((*tap)({"/Canvas/Play"}), nlohmann::json(true));
    // The command only queues the tap. Its true answer means it was accepted, not that the click
    // has happened.
    EXPECT_TRUE(probe->calls.empty());
    Frames();
    EXPECT_EQ(probe->calls, Strings{"Text down"});
    EXPECT_EQ(Events().CurrentSelectedGameObject(), b->gameObject());
    Frames();
    EXPECT_EQ(probe->calls, (Strings{"Text down", "Text click"}));
    // Spare frames show that the tap is over and does not repeat.
    Frames(2);
    EXPECT_EQ(probe->calls.size(), 2u);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "a tap has a finger of its own";

    // TapControl takes the object directly.
    ASSERT_TRUE(TapControl(b->gameObject()));
    Frames(2);
    // Each tap records a down and a click, so the second brings the total from 2 to 4.
    EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(UiFixture, TapRefusesWhatAFingerCouldNotTap) {
    Button* b = nullptr;
    GameObject* label = nullptr;
    Build([&](Scene& s) {
        b = ButtonBox("Play", {500, 300}, {200, 100});
        b->AddClick(probe, "Hit");
        label = s.CreateObject("Label", canvas);
        label->AddComponent<Text>();
        Box("Off", {2000, 300}, {100, 100})->AddComponent<Button>();
    });
    const auto* tap = Automation::Find("tap");
    ASSERT_NE(tap, nullptr);
    struct Case {
        std::function<void()> arrange;
        std::vector<std::string> words;
        std::string reason;
    };
    // The cases share one scene. The loop restores the button before each of them, but the dialog
    // box stays once made, so that case has to come after the others that tap Play.
    std::vector<Case> cases = {
        {nullptr, {"/Canvas/Nothing"}, "no scene object at /Canvas/Nothing"},
        {nullptr, {"/Canvas/Label"}, "is not a UI control"},
        {nullptr, {"/Canvas/Off"}, "is off screen"},
        {[&] { b->gameObject()->SetActive(false); }, {"/Canvas/Play"}, "is not active"},
        {[&] { b->interactable = false; }, {"/Canvas/Play"}, "is not interactable"},
        {[&] {
             Box("Dialog", {0, 0}, {1280, 720});
         },
         {"/Canvas/Play"},
         "is covered by /Canvas/Dialog"},
        {nullptr, {}, "needs the path"},
    };
    for (auto& c : cases) {
        b->gameObject()->SetActive(true);
        b->interactable = true;
        if (c.arrange) c.arrange();
        try {
            (*tap)(c.words);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const AutomationError& e) {
            // Only part of the message is matched, so the wording around the reason may change
            // freely.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // A tap acts in later frames, so a refused one that had still been queued would not show
    // without stepping some.
    Frames(3);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(UiFixture, PointerCommandsPressLikeAFinger) {
    Build([&](Scene&) { ButtonBox("B", {0, 0}, {100, 100})->AddClick(probe, "Hit"); });
    const auto* pointer = Automation::Find("pointer");
    ASSERT_NE(pointer, nullptr);
    (*pointer)({"down", "50", "50"});
    Frames();
    // Unlike the tap command, this pointer also acts as the mouse, so its button and position are
    // visible to input code.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), (Vec3{50, 50, 0}));
    (*pointer)({"move", "60", "40"});
    (*pointer)({"up"});
    // The move and the release share one frame. Both (50, 50) and (60, 40) lie inside the 100 by
    // 100 button, so the pair still makes a click.
    Frames();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(probe->calls, Strings{"Hit"});
}

} // namespace
} // namespace cv::uitest
