/*
 * Collects render and frame times, leaves out the first frames as warm-up, and writes a JSON
 * summary on request. The moment of the first shown frame is kept separately and is written as
 * null if it was not recorded.
 */
#include "render/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace cv::render {
namespace {

// Takes a copy because sorting would disturb the recorded order. With 10 values, p50 picks index 4
// and p95 picks ceil(9.5) - 1 = 9, the largest.
nlohmann::json Summary(std::vector<double> ms) {
    if (ms.empty()) return {{"mean", nullptr}, {"p50", nullptr}, {"p95", nullptr}, {"max", nullptr}};
    std::sort(ms.begin(), ms.end());
    // Nearest rank: the smallest value with at least p of the frames at or below it.
    auto rank = [&](double p) { return ms[size_t(std::max(0.0, std::ceil(p * double(ms.size())) - 1))]; };
    double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    return {{"mean", mean}, {"p50", rank(0.5)}, {"p95", rank(0.95)}, {"max", ms.back()}};
}

} // namespace

void FrameStats::Add(double renderMs, double frameMs) {
    if (++seen_ <= kWarmUpFrames) return;
    render_.push_back(renderMs);
    frame_.push_back(frameMs);
}

void FrameStats::FirstFrameShown() {
    // Negative means not recorded yet, so later calls keep the first time.
    if (firstFrameNs_ >= 0) return;
    // steady_clock is CLOCK_MONOTONIC on Linux: the same clock in every process of the machine.
    firstFrameNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
}

void FrameStats::Write(const std::string& path, int width, int height) const {
    nlohmann::json doc{
        {"frames", render_.size()},
        {"warmUpFrames", std::min(seen_, kWarmUpFrames)},
        {"width", width},
        {"height", height},
        {"render", Summary(render_)},
        {"frame", Summary(frame_)},
        {"firstFrameMonotonicNs", firstFrameNs_ >= 0 ? nlohmann::json(firstFrameNs_) : nullptr}};
    std::ofstream out(path);
    out << doc.dump(1) << "\n";
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) throw std::runtime_error("the frame times could not be written to " + path);
}

} // namespace cv::render
