// Driver commands of the ad and analytics SDK stand-ins: `ads`, `adsim ...`, `events`, `analyticsim ok|fail`.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/core/Excerpt.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"
#include "game/ads/AppOpen.h"
#include "game/ads/BannerAd.h"
#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/RewardedInterstitial.h"

namespace cv {
namespace {
using json = nlohmann::json;

AdsRuntime& Runtime() {
    if (!Engine::Current()) throw AutomationError("no game is running");
    return AdsRuntime::Get();
}

// Strict on purpose: the match is exact, so "OK" or an empty word throws instead of counting as a
// failure the caller did not ask for.
bool Outcome(const std::string& word) {
    if (word == "ok") return true;
    if (word == "fail") return false;
    throw AutomationError("the outcome must be ok or fail, not '" + Excerpt(word) + "'");
}

// The count is exact and leaves out the command's own name, but a subcommand counts: "adsim fill
// KIND ID ok" arrives as four words, while "ads" alone arrives as none.
void NeedWords(const std::vector<std::string>& words, size_t n, const char* usage) {
    if (words.size() != n) throw AutomationError(std::string("usage: ") + usage);
}

// Works for any unit type with AdView, AdCount and AdLoading. A unit that does not exist gives
// null, which a reader can tell from a unit without an ad: that one gives loaded false and id
// null.
template <class Unit> json FullScreenUnit(const Unit* u) {
    if (!u) return nullptr;
    // Both arms of the id choice are wrapped in json because a conditional expression needs one
    // common type; a bare nullptr next to a string would not give null.
    return json{{"loaded", u->AdView != nullptr},
                {"id", u->AdView ? json(u->AdView->GetAdUnitId()) : json(nullptr)},
                {"AdCount", u->AdCount},
                {"AdLoading", u->AdLoading}};
}

json BannerUnit(const BannerAd* u) {
    if (!u) return nullptr;
    // A banner's pointer can still be set after its view was destroyed, so both are tested before
    // the unit id is read; either case shows as a null view.
    const bool live = u->AdView && !u->AdView->IsDestroyed();
    return json{{"view", live ? json(u->AdView->GetAdUnitId()) : json(nullptr)},
                {"AdCount", u->AdCount},
                {"AdLoading", u->AdLoading},
                {"AdHideCalled", u->AdHideCalled}};
}

// Puts two views side by side: what the simulated network holds (onScreen, loaded, banners) and
// what the game's own wrappers believe (units). Comparing them shows whether the game followed an
// ad event.
json State() {
    kits::AdSimState s = Runtime().Network().SimState();
    // Stays null while no full-screen ad is up; the optional is read only inside the test below.
    json onScreen = nullptr;
    if (s.onScreen)
        onScreen = json{{"kind", kits::AdKindName(s.onScreen->kind)},
                        {"id", s.onScreen->adUnitId},
                        {"rewarded", s.onScreen->rewarded},
                        {"countdownLeft", s.onScreen->countdownLeft},
                        {"rewardEarned", s.onScreen->rewardEarned}};
    // Made an array explicitly, because a default json value is null and an empty list has to
    // answer as [].
    json loaded = json::array();
    for (const auto& a : s.loaded)
        loaded.push_back(json{{"kind", kits::AdKindName(a.kind)}, {"id", a.adUnitId}});
    json banners = json::array();
    for (const auto& b : s.banners)
        banners.push_back(json{{"id", b.adUnitId},
                               {"position", kits::AdPositionName(b.position)},
                               {"size", b.size.Name()},
                               {"state", kits::BannerStateName(b.state)}});
    // Null as a whole until the game has created its AdsManagerWrapper; after that each unit
    // inside can still be null by itself.
    json units = nullptr;
    if (const AdsManagerWrapper* ads = AdsManagerWrapper::Instance)
        units = json{{"_inter", FullScreenUnit(ads->_inter)},
                     {"_rewarded", FullScreenUnit(ads->_rewarded)},
                     {"_rewardInter", FullScreenUnit(ads->_rewardInter)},
                     {"_appOpen", FullScreenUnit(ads->_appOpen)},
                     {"_banner", BannerUnit(ads->_banner)},
                     {"_rectBanner", BannerUnit(ads->_rectBanner)}};
    return json{{"startCalled", s.startCalled}, {"initialized", s.initialized},
                {"onScreen", onScreen},         {"loaded", loaded},
                {"banners", banners},           {"units", units}};
}

// SimInit, SimReward and SimClose hand back an optional error text. An empty optional means the
// step was accepted, and a text becomes the command's error.
void ThrowIf(const std::optional<std::string>& error) {
    if (error) throw AutomationError(*error);
}
} // namespace
} // namespace cv

CV_AUTOMATION_COMMAND(ads) {
    cv::NeedWords(words, 0, "ads");
    nlohmann::json calls = nlohmann::json::array();
    // The entries are moved into the answer, so the list that TakeCalls returned must not be read
    // again after this loop.
    for (auto& c : cv::Runtime().Network().TakeCalls())
        calls.push_back(std::move(c));
    return calls;
}

CV_AUTOMATION_COMMAND(adsim) {
    using cv::AutomationError;
    if (words.empty())
        throw AutomationError("usage: adsim fill KIND ID ok|fail | adsim default ok|fail | adsim init | "
                              "adsim reward | adsim close | adsim state");
    const std::string& sub = words[0];
    // Fetched before the subcommand is looked at, so without a running game even a misspelt
    // subcommand answers that no game is running.
    kits::AdNetwork& sdk = cv::Runtime().Network();
    if (sub == "fill") {
        cv::NeedWords(words, 4, "adsim fill KIND ID ok|fail");
        auto kind = kits::ParseAdKind(words[1]);
        if (!kind)
            throw AutomationError("the kind must be interstitial, rewarded, rewardedinterstitial, appopen or "
                                  "banner, not '" +
                                  cv::Excerpt(words[1]) + "'");
        // Both the kind and the outcome are checked before SimFill is called, so a mistyped
        // command leaves the simulated network as it was.
        const bool ok = cv::Outcome(words[3]);
        sdk.SimFill(*kind, words[2], ok);
        return nullptr;
    }
    if (sub == "default") {
        cv::NeedWords(words, 2, "adsim default ok|fail");
        sdk.SimDefault(cv::Outcome(words[1]));
        return nullptr;
    }
    if (sub == "init") {
        cv::NeedWords(words, 1, "adsim init");
        cv::ThrowIf(sdk.SimInit());
        return nullptr;
    }
    if (sub == "reward") {
        cv::NeedWords(words, 1, "adsim reward");
        cv::ThrowIf(sdk.SimReward());
        return nullptr;
    }
    if (sub == "close") {
        cv::NeedWords(words, 1, "adsim close");
        cv::ThrowIf(sdk.SimClose());
        return nullptr;
    }
    if (sub == "state") {
        cv::NeedWords(words, 1, "adsim state");
        return cv::State();
    }
    throw AutomationError("unknown adsim command '" + cv::Excerpt(sub) +
                          "' (use fill, default, init, reward, close or state)");
}

CV_AUTOMATION_COMMAND(events) {
    cv::NeedWords(words, 0, "events");
    nlohmann::json names = nlohmann::json::array();
    for (auto& n : cv::Runtime().AnalyticsSdk().TakeEvents())
        names.push_back(std::move(n));
    return names;
}

// Takes just the outcome word, which is parsed before SimResult is called; a wrong word therefore
// changes nothing.
CV_AUTOMATION_COMMAND(analyticsim) {
    cv::NeedWords(words, 1, "analyticsim ok|fail");
    cv::Runtime().AnalyticsSdk().SimResult(cv::Outcome(words[0]));
    return nullptr;
}
