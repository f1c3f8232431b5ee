// The window's other ways in, in one run of the real window: a game pad (SDL's virtual joystick) working the
// same on-screen controls as the keys, the accelerometer steering in the tilt option, F11 full screen and
// back, and minimising or losing the focus pausing the application (the game clock stands, the scripts hear
// of it) until, with the window back, the player presses something. Skipped where xvfb-run or the window
// build is missing.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {
class WindowFlowDevicesTest : public WindowHarness {};
} // namespace

TEST_F(WindowFlowDevicesTest, PadTiltFullScreenAndPausingReachTheGame) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    std::string script =
        // Smaller than the screen, so full screen shows in the size as well as in the flags.
        "resize 960 540\n"
        "failshot $Dfailed.ppm\n"
        "pad attach\n"
        "waitfor /ConsentScreen/ConsentDialog/OkBtn 30\n"
        "pad press dpdown\n"
        "pad press dpright\n"
        "until Focus == /ConsentScreen/ConsentDialog/OkBtn 2\n"
        "pad press a\n"
        "waitscene 1 60\n"
        "closead 8\n"
        "level 0\n"
        "waitscene 3 60\n"
        "closead 3\n"
        "waitfor /GameplayCanvas/Screens/Objective 15\n"
        // A confirms the open dialog; the triggers, the stick and the buttons press the driving controls.
        "pad press a\n"
        "waitgone /GameplayCanvas/Screens/Objective 5\n"
        "pad axis righttrigger 1\n"
        "until GamePlay.Van.VehicleController.throttle == 1 3\n"
        "pad axis righttrigger 0\n"
        "until GamePlay.Van.VehicleController.throttle == 0 3\n"
        "pad axis lefttrigger 1\n"
        "until GamePlay.Van.VehicleController.handbrake == 1 3\n"
        "pad axis lefttrigger 0\n"
        "until GamePlay.Van.VehicleController.handbrake == 0 3\n"
        "pad axis leftx 1\n"
        "until GamePlay.Van.VehicleController.steer > 0.5 3\n"
        "pad axis leftx 0\n"
        "until GamePlay.Van.VehicleController.steer < 0.1 3\n"
        "pad press leftshoulder\n"
        "until PlayerController.flag == false 3\n"
        "pad press y\n"
        "until UIManager.cam_num == 1 3\n"
        // Start pauses, and the pause brings an interstitial: B closes the ad alone, then resumes.
        "pad press start\n"
        "waitfor /GameplayCanvas/Screens/Pause 3\n"
        "until Ad.covering == true 5\n"
        "pad press b\n"
        "until Ad.covering == false 3\n"
        "frames 5\n"
        "expect /GameplayCanvas/Screens/Pause.activeInHierarchy == true\n"
        "pad press b\n"
        "waitgone /GameplayCanvas/Screens/Pause 3\n"
        // Tilt steering: the accelerometer turns the van, either way.
        "call UIManager.SteeringOptions 2\n"
        "accel 0.5 0 -0.86\n"
        "until GamePlay.Van.VehicleController.steer > 0.4 3\n"
        "accel -0.5 0 -0.86\n"
        "until GamePlay.Van.VehicleController.steer < -0.4 3\n"
        "call UIManager.SteeringOptions 0\n"
        // F11 goes full screen and comes back to the window's own size.
        "key F11\n"
        "frames 5\n"
        "expect Window.fullscreen == true\n"
        "expect Window.size == [1280,720]\n"
        "key F11\n"
        "frames 5\n"
        "expect Window.fullscreen == false\n"
        "expect Window.size == [960,540]\n"
        // Minimised a long while: the clock stands; restored, the resume reaches the ad scripts, whose
        // app-open ad keeps the game paused until it is closed.
        "set AppOpen.Time1ForAds 0\n"
        "window minimized\n"
        "frames 3\n"
        "expect App.paused == true\n"
        "note Time.time\n"
        "wait 0.5\n"
        "expect Time.time unchanged\n"
        "window restored\n"
        // Back in front, the game waits for the player under the window's notice; a click goes on.
        "frames 5\n"
        "expect Window.waiting == true\n"
        "expect App.paused == true\n"
        "expect Ad.covering == false\n"
        "expect Time.time unchanged\n"
        "layout $Dwaiting.json\n"
        "click 640 360\n"
        "until Ad.covering == true 5\n"
        "until App.paused == true 3\n"
        "expect AppOpen.Time1ForAds > 1000\n"
        "closead 3\n"
        "until App.paused == false 3\n"
        "note Time.time\n"
        "wait 0.5\n"
        "expect Time.time changed\n"
        // The focus lost and back soon after: paused and resumed, no ad this time.
        "window focuslost\n"
        "frames 3\n"
        "expect App.paused == true\n"
        "note Time.time\n"
        "wait 0.5\n"
        "expect Time.time unchanged\n"
        "window focusgained\n"
        "frames 3\n"
        "expect App.paused == true\n"
        "expect Window.waiting == true\n"
        "wait 0.5\n"
        "expect Time.time unchanged\n"
        // Any key goes on, and only that: Esc does not open the pause panel as well.
        "key Escape\n"
        "until App.paused == false 3\n"
        "expect Window.waiting == false\n"
        "expect Ad.covering == false\n"
        "frames 5\n"
        "expect /GameplayCanvas/Screens/Pause.activeInHierarchy == false\n"
        "note Time.time\n"
        "wait 0.5\n"
        "expect Time.time changed\n"
        // Unplugged and plugged in again, it drives again; the program then quits with the pad in and its
        // trigger held, cleanly.
        "pad detach\n"
        "frames 3\n"
        "pad attach\n"
        "pad axis righttrigger 1\n"
        "until GamePlay.Van.VehicleController.throttle != 0 3\n" // in reverse since the shoulder press
        "quit\n";
    ASSERT_EQ(RunScript(script, "CASHVAN_MSAA=0"), 0)
        << Err() << "the frame it failed on: " << (dir_ / "failed.ppm").string();
    // The notice said so while the game waited.
    json waiting = Layout("waiting");
    ASSERT_EQ(waiting["notices"].size(), 1u) << waiting["notices"].dump();
    EXPECT_EQ(waiting["notices"][0]["text"], "PAUSED");
}
