#pragma once
// The window's input source: what the mouse, fingers, keys and pads did since the last frame, handed to the
// input model at the start of the next one (before any script), in the order it happened.
#include <functional>
#include <vector>

#include "engine/input/InputSource.h"

namespace cv::window {

class WindowInput : public InputSource {
  public:
    using Feed = std::function<void(InputModel&)>;
    void Push(Feed f) { pending_.push_back(std::move(f)); }
    void Poll(InputModel& model) override;

  private:
    std::vector<Feed> pending_;
};

} // namespace cv::window
