// The focus a keyboard or pad player moves between the controls a finger could reach.
#include <gtest/gtest.h>

#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestKit.h"

namespace cv::uitest {
namespace {

using Dir = FocusNavigator::Direction;

std::vector<std::string> Names(const std::vector<GameObject*>& gos) {
    std::vector<std::string> n;
    for (GameObject* g : gos)
        n.push_back(g->Name());
    return n;
}

// A screen of two rows behind a dialog: the dialog's full-screen backdrop covers the screen, its window
// holds a row of three buttons over a lone wide one.
struct FocusFixture : UiFixture {
    GameObject *screenRow = nullptr, *dialog = nullptr;
    Button *no = nullptr, *maybe = nullptr, *yes = nullptr, *info = nullptr;
    void BuildDialog() {
        Build([&](Scene&) {
            ButtonBox("Under1", {100, 600}, {100, 80})->AddClick(probe, "Hit");
            ButtonBox("Under2", {300, 600}, {100, 80});
            dialog = Box("Backdrop", {0, 0}, {1280, 720});
            GameObject* window = Box("Window", {240, 160}, {800, 400}, dialog);
            info = ButtonBox("Info", {250, 250}, {300, 90}, window);
            no = ButtonBox("No", {50, 40}, {200, 90}, window);
            maybe = ButtonBox("Maybe", {300, 60}, {200, 70}, window); // a little above the row's line
            yes = ButtonBox("Yes", {550, 40}, {200, 90}, window);
            yes->AddClick(probe, "Hit");
            // Neither can be reached: hidden, or shown but switched off.
            ButtonBox("Hidden", {50, 150}, {200, 60}, window)->gameObject()->SetActive(false);
            ButtonBox("Off", {550, 150}, {200, 60}, window)->interactable = false;
        });
        Frames();
    }
    FocusNavigator& Focus() { return FocusNavigator::Current(); }
};

TEST_F(FocusFixture, OnlyWhatATapReachesIsFocusableInReadingOrder) {
    BuildDialog();
    EXPECT_EQ(Names(FocusNavigator::Reachable()), (std::vector<std::string>{"Info", "No", "Maybe", "Yes"}));
    EXPECT_EQ(Focus().Focused(), info->gameObject()) << "the first in reading order";
    EXPECT_FALSE(Focus().Focus(scene->FindPath("/Canvas/Under1"))) << "under the backdrop";
    EXPECT_FALSE(Focus().Focus(scene->FindPath("/Canvas/Backdrop/Window/Off")));
    EXPECT_EQ(Focus().Focused(), info->gameObject());

    // The dialog gone, the screen beneath is reachable again and the focus starts over there.
    dialog->SetActive(false);
    Frames();
    EXPECT_EQ(Names(FocusNavigator::Reachable()), (std::vector<std::string>{"Under1", "Under2"}));
    EXPECT_EQ(Focus().Focused()->Name(), "Under1");
}

TEST_F(FocusFixture, MovesGoToTheNearestControlThatWayAndStopAtTheEdge) {
    BuildDialog();
    struct Case {
        const char* from;
        Dir dir;
        const char* to;
    } cases[] = {
        {"Info", Dir::Down, "Maybe"}, // straight below beats the row's ends
        {"No", Dir::Right, "Maybe"},
        {"Maybe", Dir::Right, "Yes"},
        {"Yes", Dir::Right, "Yes"},
        {"Yes", Dir::Left, "Maybe"},
        {"No", Dir::Left, "No"},
        {"No", Dir::Up, "Info"}, // not Maybe, a little higher in the same row
        {"Maybe", Dir::Up, "Info"},
        {"Info", Dir::Up, "Info"},
        {"Maybe", Dir::Down, "Maybe"},
        {"Info", Dir::Right, "Yes"}, // nothing level with it: the nearest to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " moved " + std::to_string(int(c.dir)));
        ASSERT_TRUE(Focus().Focus(scene->FindPath(std::string("/Canvas/Backdrop/Window/") + c.from)));
        Focus().Move(c.dir);
        EXPECT_EQ(Focus().Focused()->Name(), c.to);
    }
}

TEST_F(FocusFixture, PressTapsTheFocusedButtonLikeAFinger) {
    BuildDialog();
    ASSERT_TRUE(Focus().Focus(yes->gameObject()));
    EXPECT_TRUE(Focus().Press());
    Frames(3);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit"}));
    // Covered in between, the press reaches nothing: the focus went to what can be reached.
    probe->calls.clear();
    GameObject* cover = Box("Cover", {0, 0}, {1280, 720});
    Frames();
    EXPECT_EQ(Focus().Focused(), nullptr);
    EXPECT_FALSE(Focus().Press());
    Focus().Move(Dir::Left);
    Frames(3);
    EXPECT_TRUE(probe->calls.empty());
    cover->SetActive(false);
    Frames();
    EXPECT_EQ(Focus().Focused(), info->gameObject());
}

// The next scene's controls are made right after the old ones are freed, so some of them take a freed
// control's address: the focus must still start over, not stay on whatever now lives there.
TEST_F(FocusFixture, AFocusedControlGoneWithItsSceneStartsOverInTheNextScene) {
    Build([&](Scene&) {
        for (int i = 0; i < 12; ++i)
            ButtonBox("Old" + std::to_string(i), {float(20 + 100 * (i % 6)), float(100 + 300 * (i / 6))},
                      {80, 80});
    });
    Frames();
    std::vector<const GameObject*> old;
    for (GameObject* g : FocusNavigator::Reachable())
        old.push_back(g);
    ASSERT_EQ(old.size(), 12u);
    for (int i = 0; i < 7; ++i)
        Focus().Move(i < 2 ? Dir::Down : Dir::Right);
    ASSERT_NE(Focus().Focused(), old.front());

    for (int round = 0; round < 3; ++round) {
        Build([&](Scene&) {
            for (int i = 0; i < 12; ++i)
                ButtonBox("New" + std::to_string(i), {float(20 + 100 * (i % 6)), float(100 + 300 * (i / 6))},
                          {80, 80});
        });
        Frames();
        std::vector<GameObject*> now = FocusNavigator::Reachable();
        ASSERT_EQ(now.size(), 12u);
        EXPECT_EQ(Focus().Focused(), now.front()) << "round " << round;
        for (int i = 0; i < 5; ++i)
            Focus().Move(Dir::Right);
    }
}

TEST_F(FocusFixture, SidewaysOnASliderMovesItsValueAndUpOrDownLeavesIt) {
    Slider* slider = nullptr;
    std::vector<float> heard;
    Build([&](Scene& s) {
        GameObject* go = s.CreateObject("Volume", canvas);
        go->AddComponent<RectTransform>()->Place({0, 0}, {400, 60}, {100, 500});
        go->AddComponent<Image>();
        slider = go->AddComponent<Slider>();
        slider->SetValueWithoutNotify(0.5f);
        slider->AddValueChangedListener([&](float v) { heard.push_back(v); });
        ButtonBox("Done", {200, 300}, {200, 90})->AddClick(probe, "Hit");
    });
    Frames();
    ASSERT_EQ(Focus().Focused(), slider->gameObject());
    Focus().Move(Dir::Right);
    Focus().Move(Dir::Right);
    Focus().Move(Dir::Left);
    EXPECT_NEAR(slider->GetValue(), 0.6f, 1e-5f);
    EXPECT_EQ(heard.size(), 3u);
    for (int i = 0; i < 8; ++i)
        Focus().Move(Dir::Right);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_FALSE(Focus().Press()) << "a slider has nothing to press";
    Frames(3);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f) << "not tapped to its middle";
    Focus().Move(Dir::Down);
    EXPECT_EQ(Focus().Focused()->Name(), "Done");
}

} // namespace
} // namespace cv::uitest
