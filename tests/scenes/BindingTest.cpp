// Builders bind controls by member function; a binding the target's class does not register must stop the
// scene build, not turn up as a log line the first time a player presses the control.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {

// Builds small scenes whose controls are bound to a target, and checks that a good binding ends in
// a call on that target while a bad one stops the build with a uibuild::BindError. BuildWith makes
// the controls, passes them to the test's callback and turns the error into a string. The target
// records the calls that reach it, so a click is judged by its effect. Which members may be bound
// is decided by the registry entry further down, not by the class itself.
class BindTarget : public Behaviour {
  public:
    int pressed = 0;
    // No test passes -1, so this value still standing means Pick was never called.
    int last = -1;
    void Press() { ++pressed; }
    void Pick(int n) { last = n; }
    // Deliberately left out of the registry.
    void Unlisted() {}
};

// Has a Press like BindTarget but no registry entry, so a binding to it fails because of the class
// and not because of the name.
class UnregisteredTarget : public Behaviour {
  public:
    void Press() {}
};

} // namespace

// Unlisted is a valid member pointer for the compiler, so its absence here can only be noticed
// when the scene is built.
CV_REGISTER_CLASS(BindTarget) {
    // The name given here is what a binding stores as its op and what the error messages quote.
    r.Op("Press", &BindTarget::Press);
    r.Op("Pick", &BindTarget::Pick);
}

namespace {

using Bind = std::function<void(Button*, Slider*, EventTrigger*, BindTarget*, GameObject*)>;

class BindingBuild : public ::testing::Test {
  protected:
    // Builds a scene with one button, slider and trigger; returns the build's error, if any.
    std::optional<std::string> BuildWith(const Bind& bind) {
        EngineOptions o;
        o.inMemoryStore = true;
        // Destroys the engine of an earlier call before making the new one, so pointers kept from
        // that call are no longer valid.
        engine.emplace(o);
        try {
            engine->BuildScene(0, [&](Scene& s) {
                GameObject* canvas = uibuild::MakeCanvas(s, "Canvas");
                button = uibuild::MakeButton(s, canvas, "Btn", uibuild::Place::Centre({100, 100}), "",
                                             Color::White());
                slider =
                    uibuild::MakeSlider(s, canvas, "Slide", uibuild::Place::Centre({300, 90}, {0, -200}));
                trigger = button->gameObject()->AddComponent<EventTrigger>();
                target = s.CreateObject("Target")->AddComponent<BindTarget>();
                // Runs after the controls and the target have been stored, so the members are set
                // even when the binding throws.
                bind(button, slider, trigger, target, s.CreateObject("Other"));
            });
        } catch (const uibuild::BindError& e) {
            // Copied into a string because the exception ends with this handler. Other exception
            // types pass through and fail the test.
            return std::string(e.what());
        }
        return std::nullopt;
    }

    std::optional<Engine> engine;
    Button* button = nullptr;
    Slider* slider = nullptr;
    EventTrigger* trigger = nullptr;
    BindTarget* target = nullptr;
};

TEST_F(BindingBuild, TypedBindingCallsTheRegisteredOperation) {
    auto error = BuildWith([](Button* b, Slider*, EventTrigger*, BindTarget* t, GameObject*) {
        const Value seven(7);
        uibuild::BindClick(b, t, &BindTarget::Pick, seven);
        uibuild::BindClick(b, t, &BindTarget::Press);
    });
    // The streamed *error is evaluated only when the check fails, which is when there is a text to
    // read.
    ASSERT_FALSE(error) << *error;
    ASSERT_EQ(button->ClickBindings().size(), 2u);
    EXPECT_EQ(button->ClickBindings()[0].op, "Pick");
    EXPECT_EQ(button->ClickBindings()[1].op, "Press");
    // One click runs both bindings: last goes from -1 to 7 and pressed from 0 to 1.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(target->last, 7);
    EXPECT_EQ(target->pressed, 1);
}

TEST_F(BindingBuild, BindingsTheTargetCannotTakeFailTheSceneBuild) {
    struct Case {
        const char* what;
        Bind bind;
        const char* message; // a part of the error the builder's author reads
    };
    const Case cases[] = {
        {"an unregistered member",
         [](Button* b, Slider*, EventTrigger*, BindTarget* t, GameObject*) {
             uibuild::BindClick(b, t, &BindTarget::Unlisted);
         },
         "not a registered operation"},
        {"a misspelt name",
         [](Button* b, Slider*, EventTrigger*, BindTarget* t, GameObject*) {
             // A name given as text is not checked by the compiler, so this slip compiles and has
             // to be caught by the build.
             uibuild::BindClick(b, t, "Pres");
         },
         "BindTarget has no operation Pres"},
        {"an argument the operation does not take",
         [](Button* b, Slider*, EventTrigger*, BindTarget* t, GameObject*) {
             // Press itself is registered; only the argument count is wrong. The message counts
             // what was passed, here 1, not what the operation takes.
             const Value one(1);
             uibuild::BindClick(b, t, &BindTarget::Press, one);
         },
         "no operation Press taking 1 argument"},
        {"a missing argument",
         [](Button* b, Slider*, EventTrigger*, BindTarget* t, GameObject*) {
             uibuild::BindClick(b, t, &BindTarget::Pick);
         },
         "no operation Pick taking 0 arguments"},
        {"a slider bound to an operation that wants an argument",
         [](Button*, Slider* s, EventTrigger*, BindTarget* t, GameObject*) {
             uibuild::BindValueChanged(s, t, &BindTarget::Pick);
         },
         "no operation Pick"},
        {"a pointer event with a wrong name",
         [](Button*, Slider*, EventTrigger* tr, BindTarget* t, GameObject*) {
             uibuild::BindEvent(tr, EventTriggerType::PointerDown, t, "Presss");
         },
         "no operation Presss"},
        {"a target gone missing",
         [](Button* b, Slider*, EventTrigger*, BindTarget*, GameObject*) {
             // The cast gives the null target a class, which a bare nullptr would not carry.
             uibuild::BindClick(b, static_cast<BindTarget*>(nullptr), &BindTarget::Press);
         },
         "missing"},
        {"a class with no registry entry",
         [](Button* b, Slider*, EventTrigger*, BindTarget*, GameObject* other) {
             uibuild::BindClick(b, other->AddComponent<UnregisteredTarget>(), "Press");
         },
         "unregistered class"},
    };
    for (const Case& c : cases) {
        auto error = BuildWith(c.bind);
        // Guards the error-> below. It also ends the whole test, so the cases after one that built
        // are not run.
        ASSERT_TRUE(error) << c.what << ": the scene built";
        EXPECT_NE(error->find(c.message), std::string::npos) << c.what << ": " << *error;
        // A refused binding must leave nothing behind on the button, which still belongs to the
        // engine of the failed build.
        EXPECT_TRUE(button->ClickBindings().empty()) << c.what;
    }
}

} // namespace
} // namespace cv
