#pragma once
#include <cstdint>

namespace cv {

// The clock of one engine. Real time comes from the app (a real clock in the window, a virtual one under the
// driver and in tests); game time is real time times the time scale.
struct TimeState {
    double unscaledDelta = 0;    // this frame's real time, seconds
    double time = 0;             // game time since start
    double unscaledTime = 0;     // real time since start
    double smoothDelta = 0;
    double timeScale = 1;
    double fixedDelta = 0.02;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    uint64_t frameCount = 0;
    int maxStepsPerFrame = 16;
};

// Static face of the current engine's clock, as scripts read it.
class Time {
public:
    // Scaled frame time: the frame's real time times the time scale at the moment of reading
    // (the fixed step inside physics steps).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float SmoothDeltaTime();
    static float FixedDeltaTime();
    static double TimeSinceStart();         // game time
    static double UnscaledTimeSinceStart(); // real time
    static float TimeScale();
    static void SetTimeScale(float s);
    static uint64_t FrameCount();
};

} // namespace cv
