#pragma once
// Small geometry on the content's own types, shared by the world rules and the tests that check them.
#include "game/scenes/content/WorldContent.h"

namespace cv::content {

class WorldGeometry {
  public:
    // The trigger box of a spot standing on the ground.
    static Box TriggerBox(const TriggerSpot& spot);
    // The axis-aligned box that holds a parking spot's box turned by its yaw.
    static Box ParkingBox(const ParkingSpot& spot);
    // A box given in a parent's local frame, placed at `origin` turned by `yawDeg`, as an axis-aligned hull.
    static Box Place(const Box& local, Float3 origin, float yawDeg);

    static bool Contains(const Box& b, Float3 p);
    static bool ContainsXZ(const Box& b, float x, float z);
    static bool Overlap(const Box& a, const Box& b); // touching is not overlapping
    static bool OverlapXZ(const Box& a, const Box& b);

    static Float3 Forward(float yawDeg); // unit vector on the ground
    static Float3 Right(float yawDeg);
    static float DistanceXZ(Float3 a, Float3 b);
    static float ManhattanXZ(Float3 a, Float3 b);
    static float LoopLength(const std::vector<Float3>& points); // closed loop
    // Does the segment a-b cross the box's footprint?
    static bool SegmentHitsXZ(const Box& b, Float3 a, Float3 c);
};

} // namespace cv::content
