// The layout pass skips hidden objects; these check that one shown again is in the right place at once,
// whatever changed while it was hidden, and that a place a script gave it is kept.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "engine/input/Screen.h"
#include "tests/engine/ui/UiTestKit.h"

namespace cv::uitest {
namespace {

struct HiddenCase {
    const char* what;
    bool hideParent;                               // hide the badge's parent instead of the badge itself
    std::function<void(GameObject* panel)> change; // done while hidden, with frames before and after
};

void PrintTo(const HiddenCase& c, std::ostream* os) {
    *os << c.what;
}

class HiddenLayout : public UiFixture, public ::testing::WithParamInterface<HiddenCase> {};

// A panel with a badge 10 px in from its top-right corner, inside a holder that can be hidden.
TEST_P(HiddenLayout, ShownObjectIsPlacedBeforeTheNextPass) {
    const HiddenCase& c = GetParam();
    GameObject *panel = nullptr, *holder = nullptr, *badge = nullptr;
    Build([&](Scene& s) {
        panel = Box("Panel", {100, 100}, {400, 300});
        holder = s.CreateObject("Holder", panel);
        holder->AddComponent<RectTransform>()->Stretch();
        badge = Box("Badge", {}, {50, 50}, holder);
        badge->GetComponent<RectTransform>()->Place({1, 1}, {50, 50}, {-10, -10});
    });
    Frames(2);
    GameObject* hidden = c.hideParent ? holder : badge;
    hidden->SetActive(false);
    Frames(2);
    c.change(panel);
    Frames(2);

    hidden->SetActive(true); // between frames: no layout pass runs before the reads below
    auto p = UiScreenCorners(*panel);
    auto b = UiScreenCorners(*badge);
    EXPECT_NEAR(b[2].x, p[2].x - 10, 1e-3) << c.what;
    EXPECT_NEAR(b[2].y, p[2].y - 10, 1e-3) << c.what;
    EXPECT_NEAR(b[0].x, p[2].x - 60, 1e-3) << c.what;
    EXPECT_NEAR(b[0].y, p[2].y - 60, 1e-3) << c.what;
    EXPECT_EQ(Events().RaycastAt({p[2].x - 35, p[2].y - 35}).graphic, badge) << c.what;

    Frames();
    auto after = UiScreenCorners(*badge);
    EXPECT_EQ(after[0], b[0]) << c.what << ": the next pass agrees";
    EXPECT_EQ(after[2], b[2]) << c.what << ": the next pass agrees";
}

const HiddenCase kHiddenCases[] = {
    {"parent resized", false,
     [](GameObject* panel) {
         panel->GetComponent<RectTransform>()->sizeDelta = {600, 200};
     }},
    {"parent resized, hidden with its parent", true,
     [](GameObject* panel) {
         panel->GetComponent<RectTransform>()->sizeDelta = {600, 200};
     }},
    {"parent stretched to the screen", false,
     [](GameObject* panel) {
         panel->GetComponent<RectTransform>()->Stretch({20, 20}, {20, 20});
     }},
    {"parent re-anchored to its top right", true,
     [](GameObject* panel) {
         auto* rt = panel->GetComponent<RectTransform>();
         rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
         rt->SetAnchoredPosition({-50, -50});
     }},
};

INSTANTIATE_TEST_SUITE_P(WhileHidden, HiddenLayout, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) {
                             std::string n;
                             for (const char* ch = info.param.what; *ch; ++ch)
                                 if (std::isalnum(static_cast<unsigned char>(*ch))) n += *ch;
                             return n;
                         });

// A script shows a hidden object in its tick and reads its corners right away.
class ShowAndRead : public Behaviour {
  public:
    GameObject* target = nullptr;
    bool show = false;
    std::array<Vec2, 4> seen{};
    void Update() override {
        if (!show || !target) return;
        target->SetActive(true);
        seen = UiScreenCorners(*target);
        show = false;
    }
};

TEST_F(UiFixture, AScriptThatShowsAnObjectReadsItsNewPlaceInTheSameFrame) {
    GameObject* tip = nullptr;
    ShowAndRead* script = nullptr;
    Build([&](Scene& s) {
        tip = Box("Tip", {}, {100, 40});
        tip->GetComponent<RectTransform>()->Place({1, 0}, {100, 40}, {-20, 20});
        tip->SetActive(false);
        script = s.CreateObject("Script")->AddComponent<ShowAndRead>();
        script->target = tip;
    });
    Frames(2);
    Screen::SetPixelSize(2560, 1080); // wider canvas: the right edge moves out
    Frames(2);
    script->show = true;
    Frames();
    Vec2 canvas = Screen::CanvasSize();
    ASSERT_GT(canvas.x, 1300);
    EXPECT_NEAR(script->seen[3].x, canvas.x - 20, 1e-3) << "bottom right, 20 in from the right edge";
    EXPECT_NEAR(script->seen[3].y, 20, 1e-3);
}

TEST_F(UiFixture, APlaceGivenWhileHiddenIsKeptWhenShown) {
    GameObject *panel = nullptr, *mark = nullptr;
    Build([&](Scene&) {
        panel = Box("Panel", {100, 100}, {400, 300});
        mark = Box("Mark", {10, 10}, {20, 20}, panel);
    });
    Frames(2);
    mark->SetActive(false);
    Frames();
    mark->transform().SetPosition({300, 250, 0});
    Frames(2);
    mark->SetActive(true);
    EXPECT_EQ(mark->transform().Position(), (Vec3{300, 250, 0}));
    // It now follows its parent from there.
    panel->GetComponent<RectTransform>()->SetAnchoredPosition({150, 100});
    Frames();
    EXPECT_EQ(mark->transform().Position(), (Vec3{350, 250, 0}));
}

TEST_F(UiFixture, ObjectsOutsideACanvasAreNotPlacedWhenShown) {
    GameObject* loose = nullptr;
    Build([&](Scene& s) {
        loose = s.CreateObject("Loose");
        loose->AddComponent<RectTransform>()->Place({0, 0}, {10, 10}, {5, 5});
    });
    Frames();
    loose->SetActive(false);
    loose->transform().SetPosition({1, 2, 3});
    loose->SetActive(true);
    Frames();
    EXPECT_EQ(loose->transform().Position(), (Vec3{1, 2, 3})) << "no canvas lays it out";
}

} // namespace
} // namespace cv::uitest
