/*
 * Requests a rewarded video and routes its callback through the shared latch. The request is
 * skipped until the plug-ins are initialized.
 */
#include "game/rewards/RewardedVideo.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/PluginsInitialization.h"
#include "game/rewards/RewardLatch.h"

namespace cv {

void RewardedVideo::showRewardedVideo() {
    if (!PluginsInitialization::isPluginInitialized) return;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance)
        service->ShowRewardedVideo(life_.Guard([this] { GiveReward(); }));
    // Lowered for each request, so that the reward callback can raise it again in GrantOnce.
    rewards::LowerLatch();
}

void RewardedVideo::GiveReward() {
    rewards::GrantOnce([] {}); // nothing beyond the latch itself
}

CV_REGISTER_CLASS(RewardedVideo) {
    r.Op("showRewardedVideo", &RewardedVideo::showRewardedVideo).Op("GiveReward", &RewardedVideo::GiveReward);
}

} // namespace cv
