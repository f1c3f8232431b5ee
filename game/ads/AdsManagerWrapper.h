#pragma once
// The one ad service: every ad request of the game goes through AdsManagerWrapper::Instance. It starts the ad
// network SDK once consent is answered, loads the full-screen units one after another, gates every show
// request until that start-up sequence is done, keeps the top and rectangle banners from overlapping and
// keeps the AdShown flag that the app-open unit reads when the app comes back from the background.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/LifeToken.h"
#include "game/ads/SdkValues.h"
#include "kits/adnetwork/InitializationStatus.h"

namespace cv {

class AppOpen;
class BannerAd;
class GameObject;
class Interstitial;
class Rewarded;
class RewardedInterPanel;
class RewardedInterstitial;
class Text;
class UnlockCharacterPanel;

class AdsManagerWrapper : public Behaviour {
  public:
    static AdsManagerWrapper* Instance;

    Interstitial* _inter = nullptr;
    Rewarded* _rewarded = nullptr;
    BannerAd* _banner = nullptr;
    BannerAd* _rectBanner = nullptr;
    AppOpen* _appOpen = nullptr;
    RewardedInterstitial* _rewardInter = nullptr;
    RewardedInterPanel* RewardPanel = nullptr;
    UnlockCharacterPanel* UnlockPanel = nullptr;
    bool InitSucceded = false;
    bool AdShown = false;
    std::vector<std::string> testDeviceIds;
    AdSizeValue adaptiveSize;
    Text* _log = nullptr;
    bool IsBannerShown = false;
    GameObject* NoRewardedNotifierPanel = nullptr;
    GameObject* AdsNotifierPanel = nullptr;

    static constexpr float kLoadStagger = 0.2f; // game seconds between the start-up loads

    AdsManagerWrapper();

    void Awake() override;
    void OnDestroy() override;

    void initialize(bool agree);
    void OnInitSuccessHandler();
    void ShowInterstitial();
    void ShowCpinterstitial() {}
    bool IsInterstitialAvailable();
    void ShowRewardedVideo(std::function<void()> _Reward);
    bool IsRewardedVideoAvailable();
    void ShowRewardedInterStitial(std::function<void()> _Reward);
    bool isRewardedInterStitialAvailable();
    void ShowRewardedInterStitialHandler();
    void ShowRewardedHandler(std::function<void()> Reward);
    int getCurrentSceneIndex();
    void ShowBanner(kits::AdPosition adPosition, AdSizeValue _adSize);
    void HideBanner();
    void ShowRectBanner(kits::AdPosition adPosition, AdSizeValue _adsize);
    void HideRectBanner();
    void ShowAppOpen();
    void Log(const std::string& text);
    void HidePanel(GameObject* Panel);

    // The units' log lines: through the live service's Log, or tagged and written at error level when none.
    static void LogThrough(const std::string& text);

  private:
    void OnInitComplete(const kits::InitializationStatus& status);
    Routine LoadSequence();
    static void HideInline(BannerAd* unit);

    LifeToken life_;
};

} // namespace cv
