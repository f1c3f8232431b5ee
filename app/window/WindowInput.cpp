#include "render/WindowInput.h"

namespace cv::render {

void WindowInput::Poll(InputModel& model) {
    std::vector<Feed> due;
    due.swap(pending_);
    for (auto& f : due)
        f(model);
}

} // namespace cv::render
