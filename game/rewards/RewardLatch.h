#pragma once
// The reward latch that the offers share (PluginsInitialization.isRewarded): an offer lowers it right after
// asking for its ad, and its reward action grants only while it is down, raising it again, so that one
// request grants at most once.
#include "game/ads/PluginsInitialization.h"

namespace cv::rewards {

inline void LowerLatch() {
    PluginsInitialization::isRewarded = false;
}

template <class Grant> void GrantOnce(Grant&& grant) {
    if (PluginsInitialization::isRewarded) return;
    grant();
    PluginsInitialization::isRewarded = true;
}

} // namespace cv::rewards
