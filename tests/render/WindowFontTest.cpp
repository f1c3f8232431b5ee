// The window's texts in the font fontconfig finds, with the letters of Latin Extended in its atlas, and a
// window that still draws, and says why, when no font is found. Skipped where xvfb-run or the window build
// is missing.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {

class WindowFontTest : public WindowHarness {
  protected:
    std::string Log() { return Slurp(dir_ / "data" / "cashvan.log"); }
};

TEST_F(WindowFontTest, TextsAreDrawnInDejaVuSansBoldWithLatinExtended) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    ASSERT_EQ(RunScript("waitfor /ConsentScreen/ConsentDialog/OkBtn 30\nframes 3\nquit\n"), 0) << Err();
    const std::string log = Log();
    const auto at = log.find("UI font: DejaVu Sans Bold (");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("DejaVuSans-Bold.ttf), with every letter of Latin Extended-A and -B"),
              std::string::npos)
        << line;
    EXPECT_EQ(Err().find("font"), std::string::npos) << Err();
}

TEST_F(WindowFontTest, WithoutAnyFontTheBuiltInOneDrawsAndTheLogSaysWhy) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    // A fontconfig set-up that knows no font folder.
    std::ofstream(dir_ / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                       << (dir_ / "fc").string() << "</cachedir></fontconfig>\n";
    ASSERT_EQ(RunScript("waitfor /ConsentScreen/ConsentDialog/OkBtn 30\nframes 3\nshot $Dconsent.ppm\nquit\n",
                        "FONTCONFIG_FILE=" + (dir_ / "fonts.conf").string()),
              0)
        << Err();
    const char* said =
        "No font found through fontconfig (the game draws with DejaVu Sans Bold, from the package "
        "fonts-dejavu-core); drawing with ImGui's built-in font";
    EXPECT_NE(Log().find(said), std::string::npos) << Log();
    EXPECT_NE(Err().find(said), std::string::npos) << "an error reaches standard error too: " << Err();
    EXPECT_GT(Shot("consent").Spread(), 0.2f) << "the consent screen was drawn";
}

} // namespace
