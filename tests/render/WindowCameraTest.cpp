// The in-cab view in the real window: the van's own body does not cover it (the sky shows above the street
// and the dashboard lies along the bottom). Skipped where xvfb-run or the window build is missing.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {

class WindowCameraTest : public WindowHarness {};

bool Sky(const Rgb& c) {
    return c.b > c.r + 0.1f && (c.r + c.g + c.b) / 3 > 0.55f;
}

TEST_F(WindowCameraTest, TheInCabViewShowsTheStreetOverTheDashboard) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    ASSERT_EQ(RunScript("failshot $Dfailed.ppm\n"
                        "level 0\n"
                        "waitscene 3 60\n"
                        "closead 3\n"
                        "waitfor /GameplayCanvas/Screens/Objective/Window/Close 15\n"
                        "click /GameplayCanvas/Screens/Objective/Window/Close\n"
                        "waitgone /GameplayCanvas/Screens/Objective 5\n"
                        "call UIManager.CameraSetting\n"
                        "until UIManager.cam_num == 1 3\n"
                        "wait 0.5\n"
                        "shot $Dcab.ppm\n"
                        "quit\n",
                        "CASHVAN_MSAA=0"),
              0)
        << Err();
    Picture cab = Shot("cab");
    ASSERT_GT(cab.w, 0);
    // Between the buildings at the top middle: the sky, not a roof over the eye.
    Rgb top = cab.At(cab.w / 2, cab.h / 5);
    EXPECT_TRUE(Sky(top)) << top.r << "," << top.g << "," << top.b;
    // Above the street's end no band of one colour runs across the view (the edge of the van's roof or
    // windscreen, seen from inside): the walls on either side and the sky or far buildings between differ.
    auto apart = [](const Rgb& a, const Rgb& b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    };
    for (int y = cab.h * 15 / 100; y <= cab.h * 40 / 100; y += 4) {
        Rgb l = cab.At(cab.w * 3 / 10, y), m = cab.At(cab.w / 2, y), r = cab.At(cab.w * 7 / 10, y);
        EXPECT_GT(std::max({apart(l, m), apart(m, r), apart(l, r)}), 0.05f)
            << "a band across the view at " << y;
    }
    // Straight ahead at eye level: the street, not the cab's glass or walls.
    int lit = 0, samples = 0;
    for (int x = cab.w * 2 / 5; x <= cab.w * 3 / 5; x += 16, ++samples) {
        Rgb c = cab.At(x, cab.h * 11 / 20);
        lit += (c.r + c.g + c.b) / 3 > 0.25f;
    }
    EXPECT_GT(lit, samples / 2) << "the middle of the view is dark: something stands in front of the eye";
    // The dashboard: dark along the bottom, under the on-screen controls' level.
    Rgb dash = cab.At(cab.w / 2, cab.h * 4 / 5);
    EXPECT_LT((dash.r + dash.g + dash.b) / 3, 0.3f) << dash.r << "," << dash.g << "," << dash.b;
}

} // namespace
