#pragma once
// Smooth motion between physics steps: simulated bodies move only in 0.02 s steps of game time, while frames
// come at the display's own pace. After every frame this records each dynamic body's pose after the last step
// and the one before, and draws it between the two by how far the clock has run into the next step
// (fixedAccumulator / fixedDelta). Everything under the body moves with it, and so does a camera that follows
// it, so the view and the van never shake against each other.
#include <unordered_map>

#include "engine/core/Math.h"
#include "render/Mat4.h"

namespace cv {
class Engine;
class GameObject;
class Camera;
} // namespace cv

namespace cv::render {

class PoseInterpolator {
  public:
    // Call before Engine::Frame and after it.
    void BeforeFrame(Engine& engine);
    void AfterFrame(Engine& engine);
    void Clear() { bodies_.clear(); }

    // The object's pose matrix (with its scale) as drawn this frame.
    Mat4 Pose(const GameObject& go) const;
    // Where the camera is drawn from: moved with what it follows.
    Mat4 CameraPose(const Camera& cam) const;
    static const GameObject* RootOf(const GameObject* go);
    // Physics steps the last frame ran (estimated from the clock).
    int LastSteps() const { return steps_; }

  private:
    struct Body {
        Vec3 prevP, currP;
        Quat prevQ, currQ;
        Mat4 correction;
        bool seen = false;
    };
    const Mat4* CorrectionFor(const GameObject* root) const;

    std::unordered_map<const GameObject*, Body> bodies_;
    double accBefore_ = 0, timeBefore_ = 0;
    int steps_ = 0;
};

} // namespace cv::render
