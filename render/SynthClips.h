#pragma once
// The game's sounds, made by our own code when the window opens: short songs for the menu, the level
// selection and the levels, result jingles, the city's hum, the horn, the gun shot and the button click.
// Mono float samples at the mixer's rate; looping clips wrap their note tails round to the start so the
// loop has no seam.
#include <map>
#include <string>
#include <vector>

namespace cv::render {

struct Clip {
    std::vector<float> samples;
    bool loops = false;
};

class SynthClips {
  public:
    static constexpr int kRate = 44100;
    // Every clip the game names, by name.
    static std::map<std::string, Clip> MakeAll();
    // One sample of the van's engine: `phase` runs in engine cycles, `load` 0 idle .. 1 flat out.
    static float EngineSample(double& phase, float rpmHz, float load, unsigned& noise);
};

} // namespace cv::render
