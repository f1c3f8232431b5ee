#pragma once
// Moves its object around a closed loop of waypoints at a set speed in game time, facing the way it goes
// (traffic cars). Pause(0) halts it until Resume(); Pause(t) halts it for t seconds of game time.
// Segment data is computed once when the points are set and kept together, so a frame costs a few
// multiplications per car and reads one segment.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class PathFollower : public Behaviour {
  public:
    // Consecutive duplicates (and a last point equal to the first) are dropped; the object moves to the
    // start.
    void SetPoints(const std::vector<Vec3>& points);
    const std::vector<Vec3>& Points() const { return points_; }
    float LoopLength() const { return length_; }

    float Speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);
    // Where along the loop (metres from the first point) the object starts; moves it there now.
    float StartOffset() const { return startOffset_; }
    void SetStartOffset(float metres);
    // Added to the waypoints' height (the object's origin above the path).
    float HeightOffset() const { return heightOffset_; }
    void SetHeightOffset(float y);

    void Pause(float seconds);
    void Resume();
    bool IsPaused() const { return paused_; }
    // Seconds left of a timed pause; 0 when not paused or paused until resumed.
    float PauseLeft() const { return paused_ ? pauseLeft_ : 0; }

    // Metres travelled along the loop from its first point, in [0, LoopLength()).
    float Travelled() const { return distance_; }

    void Update() override;

  private:
    void SeekTo(float distance);
    void Place();

    // One segment per point, to the next one (the last back to the first); a frame reads one of them.
    struct Segment {
        Vec3 from;
        float start; // distance along the loop where it begins
        Vec3 dir;
        float length;
        Quat rot;
    };
    std::vector<Vec3> points_;
    std::vector<Segment> segs_;
    float length_ = 0;
    float distance_ = 0;
    int seg_ = 0;
    float speed_ = 5.0f;
    float startOffset_ = 0;
    float heightOffset_ = 0;
    float cornerBlend_ = 2.0f; // metres either side of a corner over which the heading turns
    bool paused_ = false;
    float pauseLeft_ = 0; // 0 with paused_: until resumed
};

} // namespace cv
