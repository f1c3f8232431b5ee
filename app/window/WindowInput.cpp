/*
 * Drains the queued input into the model.
 */
#include "app/window/WindowInput.h"

namespace cv::window {

void WindowInput::Poll(InputModel& model) {
    std::vector<Feed> due;
    // Feeds pushed meanwhile wait for the next call.
    due.swap(pending_);
    for (auto& f : due)
        f(model);
}

} // namespace cv::window
