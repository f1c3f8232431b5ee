// The ad network and analytics stand-ins without threads (the browser build's timers): the game sees the
// same results on the same frames as with the SDKs' worker threads, and a reward is still granted once, from
// the first frame tick after the SDK reports it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/ads/AdsManagerWrapper.h"
#include "kits/adnetwork/SdkWorker.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::DriveSession;
using cv::testing::StartReady;
using kits::SdkWorker;

namespace {

// Workers made while it lives deliver by the given means.
class DeliveryScope {
  public:
    explicit DeliveryScope(SdkWorker::Delivery d) : before_(SdkWorker::DefaultDelivery()) {
        SdkWorker::SetDefaultDelivery(d);
    }
    ~DeliveryScope() { SdkWorker::SetDefaultDelivery(before_); }

  private:
    SdkWorker::Delivery before_;
};

// From launch through consent, the menu (its app-open ad shown and closed) and level selection into level 0,
// reading the SDKs' records and the ad simulator's state on the way.
const char* const kLaunchToLevelZero[] = {
    "start",
    "frames 2",
    "ads",
    "tap /ConsentScreen/ConsentDialog/OkBtn",
    "frames 17",
    "ads",
    "frames 1",
    "ads",
    "until PluginsInitialization.isPluginInitialized == true 5",
    "until Scene.index == 1 15",
    "seconds 3",
    "adsim state",
    "adsim close",
    "frames 1",
    "ads",
    "seconds 1",
    "tap /MenuCanvas/MainPanel/PlayBtn",
    "until Scene.index == 2 10",
    "frames 2",
    "tap /LevelCanvas/Panel/LevelGrid/Level0/Face",
    "until Scene.index == 3 15",
    "frames 5",
    "get LevelSelection.Level_Index",
    "get GamePlay.Van.position",
    "events",
    "adsim state",
};

std::vector<std::string> Answers(SdkWorker::Delivery delivery) {
    DeliveryScope scope(delivery);
    DriveSession d;
    d("log"); // lines of earlier sessions in this process
    std::vector<std::string> answers;
    for (const char* line : kLaunchToLevelZero)
        answers.push_back(d.driver().Handle(line));
    return answers;
}

} // namespace

TEST(ThreadlessDelivery, ASessionAnswersTheSameWithTimersAsWithThreads) {
    std::vector<std::string> threads = Answers(SdkWorker::Delivery::Thread);
    std::vector<std::string> timers = Answers(SdkWorker::Delivery::Timers);
    ASSERT_EQ(threads.size(), timers.size());
    for (size_t i = 0; i < threads.size(); ++i) {
        EXPECT_EQ(threads[i], timers[i]) << kLaunchToLevelZero[i];
        EXPECT_EQ(threads[i].rfind("{\"ok\":true", 0), 0u) << kLaunchToLevelZero[i] << " -> " << threads[i];
    }
}

TEST(ThreadlessDelivery, ARewardIsGrantedOnceOnTheFirstFrameTheGameRunsAfterTheSdkReportsIt) {
    DeliveryScope scope(SdkWorker::Delivery::Timers);
    DriveSession d;
    StartReady(d);
    d("seconds 2");
    ASSERT_EQ(d("call AdsManagerWrapper.IsRewardedVideoAvailable"), true);

    int granted = 0;
    std::thread::id grantThread;
    cv::AdsManagerWrapper::Instance->ShowRewardedVideo([&] {
        ++granted;
        grantThread = std::this_thread::get_id();
    });
    d("frames 2");
    d("adsim reward");
    EXPECT_EQ(d("get Rewarded.isRewarded"), true) << "the SDK's callback raises the flag at once";
    EXPECT_EQ(granted, 0) << "never inside the SDK's callback";
    d("frames 3");
    EXPECT_EQ(granted, 0) << "the game is paused under the ad";
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(grantThread, std::this_thread::get_id());
    d("frames 30");
    EXPECT_EQ(granted, 1);

    // The countdown's own reward, with no simulator call: earned once the countdown has run, granted once.
    ASSERT_EQ(d("until Rewarded.IsAdAvailable == true 3")["met"], true);
    cv::AdsManagerWrapper::Instance->ShowRewardedVideo([&] { ++granted; });
    auto earned = d("until Rewarded.isRewarded == true 60");
    ASSERT_EQ(earned["met"], true);
    d("adsim close");
    d("frames 2");
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(d("get Rewarded.isRewarded"), false);
}
