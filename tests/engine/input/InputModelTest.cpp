/*
 * Checks how input travels from its producers to the scripts that read it. Driver commands, direct
 * calls on the input model and polled sources all queue changes, which take effect together at the
 * start of the next engine frame; the static Input calls then read that frame's state. Most tests
 * therefore follow one pattern: push a change, run a frame, read the result. The final test covers
 * a separate matter, the mapping from window pixels to canvas coordinates.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/input/InputSource.h"
#include "engine/input/Screen.h"

namespace cv {
namespace {

// The tests reach the model through the static Input, so the engine member has to exist before
// anything is pushed or read.
struct InputFixture : ::testing::Test {
    Engine engine{Options()};
    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    InputModel& In() { return Input::Model(); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    // Calls the registered handler directly with words already split. An unknown name throws a
    // plain runtime_error, not an AutomationError, so the rejection test cannot mistake a
    // misspelled command for a refused one.
    nlohmann::json Command(const std::string& name, std::vector<std::string> words) {
        const Automation::Handler* h = Automation::Find(name);
        if (!h) throw std::runtime_error("no command " + name);
        return (*h)(words);
    }
};

// Reads an axis every frame, as a first-person script does, and also writes one mid-frame.
class AxisReader : public Behaviour {
  public:
    std::string axis = "Joystick Move X";
    // Gets two entries per frame: even indexes hold the value read before the optional write, odd
    // ones the value read after it.
    std::vector<float> seen;
    bool writeMidFrame = false;
    void Update() override {
        seen.push_back(Input::GetAxis(axis));
        if (writeMidFrame) Input::Model().SetAxis(axis, 9);
        seen.push_back(Input::GetAxis(axis));
    }
};

TEST_F(InputFixture, AnAxisSetByTheDriverIsReadByAScriptNextFrame) {
    AxisReader* reader = nullptr;
    engine.BuildScene(3, [&](Scene& s) { reader = s.CreateObject("FPS")->AddComponent<AxisReader>(); });
    Frames();
    // The last word is the value and the words before it are joined with spaces, which gives the
    // "Joystick Move X" the reader asks for.
    EXPECT_EQ(Command("axis", {"Joystick", "Move", "X", "0.5"}), nlohmann::json(true));
    Frames();
    ASSERT_FALSE(reader->seen.empty());
    EXPECT_FLOAT_EQ(reader->seen.back(), 0.5f);
    Frames(5);
    EXPECT_FLOAT_EQ(reader->seen.back(), 0.5f) << "held until changed";
    Command("axis", {"Joystick", "Move", "X", "-1"});
    Frames();
    EXPECT_FLOAT_EQ(reader->seen.back(), -1.0f);
}

TEST_F(InputFixture, AScriptReadsOneValueAllFrame) {
    AxisReader* reader = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        reader = s.CreateObject("FPS")->AddComponent<AxisReader>();
        reader->writeMidFrame = true;
    });
    Frames();
    ASSERT_EQ(reader->seen.size(), 2u);
    EXPECT_EQ(reader->seen[0], 0.0f);
    EXPECT_EQ(reader->seen[1], 0.0f) << "a write during the frame waits for the next frame start";
    Frames();
    // Index 2 is the first read of the second frame, where the 9 written during the first frame
    // has taken effect.
    EXPECT_EQ(reader->seen[2], 9.0f);
}

TEST_F(InputFixture, DriverCommandsRejectMalformedInput) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* reason;
    };
    // Each reason is a fragment that must occur in the error text, so a command refused for the
    // wrong reason fails too. The canvas is 720 high by default, which puts a Y of 721 just
    // outside.
    std::vector<Case> cases = {
        {"axis", {"Horizontal", "left"}, "must be a number"},
        {"axis", {"Horizontal", "nan"}, "must be a number"},
        {"axis", {"0.5"}, "needs a name and a value"},
        {"button", {"Fire", "2"}, "must be 0 or 1"},
        {"button", {"Fire"}, "needs a name"},
        {"tilt", {"0", "1"}, "needs X Y Z"},
        {"tilt", {"0", "1", "z"}, "must be a number"},
        {"pointer", {"down", "10"}, "needs X and Y"},
        {"pointer", {"down", "-5", "10"}, "off the screen"},
        {"pointer", {"down", "10", "721"}, "off the screen"},
        {"pointer", {"hover", "1", "1"}, "pointer needs"},
        {"pointer", {}, "pointer needs"},
    };
    for (auto& c : cases) {
        try {
            Command(c.name, c.words);
            // Reached only when the command did not throw. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << c.name << " accepted a bad command: " << c.reason;
        } catch (const AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // Changes apply at a frame start, so without this frame the checks below would pass even if a
    // bad command had queued something.
    Frames();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "a bad command changes nothing";
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputFixture, ButtonsAndTiltFromTheDriver) {
    Command("button", {"Xbox", "R", "Trigger", "1"});
    Command("button", {"Fire", "1"});
    Command("tilt", {"0.25", "-0.5", "-0.8"});
    EXPECT_FALSE(Input::GetButton("Fire")) << "nothing applies before the frame starts";
    Frames();
    EXPECT_TRUE(Input::GetButton("Fire"));
    EXPECT_TRUE(Input::GetButtonDown("Fire"));
    EXPECT_TRUE(Input::GetButton("Xbox R Trigger"));
    EXPECT_EQ(Input::Acceleration(), (Vec3{0.25f, -0.5f, -0.8f}));
    // GetButtonDown holds for a single frame, while GetButton stays true until the release is
    // applied.
    Frames();
    EXPECT_FALSE(Input::GetButtonDown("Fire"));
    Command("button", {"Fire", "0"});
    Frames();
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_TRUE(Input::GetButtonUp("Fire"));
    EXPECT_FALSE(Input::GetButton("Jump")) << "unknown names read false";
}

TEST_F(InputFixture, PointerMovementAxesScaleLikeAMouseAndResetEachFrame) {
    In().PointerDown(0, 100, 100);
    Frames();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "the press jumps there: no movement";
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    In().PointerMove(0, 130, 90);
    // Moves within one frame add up: X goes from 100 to 150 and Y from 100 to 80. At 0.1 per pixel
    // that reads as 5 and -2.
    In().PointerMove(0, 150, 80);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    EXPECT_EQ(Input::MousePosition(), (Vec3{150, 80, 0}));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frames();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    // A held "Mouse X" (the driver's axis command) adds to the movement.
    In().SetAxis("Mouse X", 1);
    // Ten pixels give 1, and the held axis value of 1 is added unscaled, which makes 2.
    In().PointerMove(0, 160, 80);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    In().PointerUp(0);
    Frames();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), (Vec3{160, 80, 0})) << "the mouse stays where it was released";
}

TEST_F(InputFixture, SmoothedAxesEaseWhileRawReadsJump) {
    In().SetAxisSmoothing("Vertical", 3, 3);
    In().SetAxis("Vertical", 1);
    Frames(); // 1/60 s at 3 per second
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.05f, 1e-5);
    // Thirty steps of 0.05 would go well past 1, so this also checks that easing stops at the
    // target.
    Frames(30);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    In().SetAxis("Vertical", -1);
    // Easing down from 1 would read 0.95 here. The change of sign drops the value to 0 first, and
    // one step then gives -0.05.
    Frames();
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.05f, 1e-5) << "a reversal starts from 0";
    In().SetAxis("Vertical", 0);
    Frames();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // Touch-kit axes have no smoothing.
    In().SetAxis("Joystick Look X", 0.3f);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Look X"), 0.3f);
}

class ScriptedSource : public InputSource {
  public:
    int polls = 0;
    void Poll(InputModel& m) override {
        // Pushes on the second poll only, so the first frame shows the button up and the second
        // shows it down.
        if (++polls == 2) m.SetButton("Back", true);
    }
};

TEST_F(InputFixture, SourcesArePolledAtTheFrameStartAndApplyInThatFrame) {
    // The test keeps its own shared pointer so that it can still read the poll count after the
    // source is removed.
    auto src = std::make_shared<ScriptedSource>();
    In().AddSource(src);
    Frames();
    EXPECT_FALSE(Input::GetButton("Back"));
    Frames();
    EXPECT_TRUE(Input::GetButton("Back")) << "what a source pushes while polled counts in the same frame";
    In().RemoveSource(src.get());
    Frames();
    // Three frames ran but only two polls happened, so a removed source is no longer called.
    EXPECT_EQ(src->polls, 2);
}

TEST_F(InputFixture, InputWaitsWhileTheApplicationIsInTheBackground) {
    engine.SetApplicationPaused(true);
    In().SetAxis("Horizontal", 1);
    // Frames run while paused neither apply the queued axis nor drop it; it takes effect in the
    // first frame after resuming.
    Frames(3);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    engine.SetApplicationPaused(false);
    Frames();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(InputFixture, FingersHaveTheirOwnPointers) {
    In().PointerDown(0, 10, 10);
    In().PointerDown(1, 500, 500);
    In().PointerDown(1, 600, 600); // already down: ignored
    Frames();
    EXPECT_EQ(Input::TouchCount(), 2);
    ASSERT_NE(In().Pointer(1), nullptr);
    // Still the first press position: the repeated press at 600, 600 did not move the pointer.
    EXPECT_EQ(In().Pointer(1)->position, (Vec2{500, 500}));
    In().PointerUp(1);
    Frames();
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The touch count falls in the frame that applies the release, and after one more frame the
    // lookup returns null, so callers must check for it.
    Frames();
    EXPECT_EQ(In().Pointer(1), nullptr) << "a lifted finger is forgotten";
}

TEST(Screen, WindowPixelsMapToReferencePixels) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine e(o);
    EXPECT_EQ(Screen::CanvasSize(), (Vec2{1280, 720}));
    Screen::SetPixelSize(1920, 1080);
    EXPECT_FLOAT_EQ(Screen::ScaleFactor(), 1.5f);
    // Window Y grows downward and canvas Y upward, so the window's top edge maps to 720 and its
    // bottom edge to 0.
    EXPECT_EQ(Screen::WindowPixelToCanvas(0, 0), (Vec2{0, 720})) << "the window's top left";
    EXPECT_EQ(Screen::WindowPixelToCanvas(1920, 1080), (Vec2{1280, 0}));
    Screen::SetPixelSize(2400, 1080); // a long phone: wider canvas
    Vec2 c = Screen::CanvasSize();
    // 2400 / 1080 is about 2.22, so the canvas takes the window's shape rather than staying at
    // 16:9.
    EXPECT_GT(c.x / c.y, 2.2f);
    EXPECT_GT(c.x, 1280);
    EXPECT_LT(c.y, 720 + 1e-3);
}

} // namespace
} // namespace cv
