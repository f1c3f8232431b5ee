#pragma once
// Frame times of a window run for the benchmarks (hidden option: $CASHVAN_FRAME_STATS names a JSON file,
// written when the program ends). Only frames that drew the 3D view count, less the first few of them
// (shaders compile and buffers fill there): the render part is the 3D view, UI and buffer swap; the whole
// frame runs from one frame's start to the next, events, game and pacing included. The moment the first
// frame was swapped, on the system's monotonic clock, lets a launcher outside time the start.
#include <string>
#include <vector>

namespace cv::render {

class FrameStats {
  public:
    static constexpr int kWarmUpFrames = 5;

    void Add(double renderMs, double frameMs);
    // Once, after the first swap of any frame (a 3D view or not).
    void FirstFrameShown();
    // {"frames", "warmUpFrames", "width", "height", "render": {mean,p50,p95,max}, "frame": {...}} in ms, and
    // "firstFrameMonotonicNs".
    void Write(const std::string& path, int width, int height) const;
    size_t Count() const { return render_.size(); }

  private:
    int seen_ = 0;
    long long firstFrameNs_ = -1;
    std::vector<double> render_, frame_;
};

} // namespace cv::render
