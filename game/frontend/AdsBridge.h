#pragma once
// The front end's calls into the ad layer, in one place: the ad service's single `Instance` and the
// plug-ins-ready flag. A call with no service (a scene loaded on its own) does nothing.
namespace cv::frontend {

// `AdsManagerWrapper.Instance.ShowInterstitial()`.
void ShowInterstitial();
// `AdsManagerWrapper.Instance.ShowAppOpen()`.
void ShowAppOpen();
// `AdsManagerWrapper.Instance.ShowBanner(top, size)`; the service picks the size itself.
void ShowTopBanner();
// `AdsManagerWrapper.Instance.ShowRewardedInterStitialHandler()`: the countdown offer of a rewarded
// interstitial, or a plain interstitial when none is loaded.
void ShowRewardedInterstitialOffer();
// `PluginsInitialization.isPluginInitialized`.
bool PluginsInitialized();

} // namespace cv::frontend
