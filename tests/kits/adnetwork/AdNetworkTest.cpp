/*
 * Drives a simulated ad SDK by hand: a test makes a request, moves the SDK's clock forward and
 * checks which callbacks came, in what order and on which thread. Requests return before their
 * results, which arrive on the SDK's worker thread during a later Advance or Sim call, so the
 * tests read plain variables once that call has returned. With a MainThreadQueue in the options,
 * callbacks other than the reward wait until the test drains it. The Sim calls play the outside
 * world: they finish initialization, decide whether loads fill, grant rewards and close ads, and
 * those that can be refused return an optional that holds a value on refusal.
 */
#include "kits/adnetwork/AdNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AdNetworkTestSupport.h"
#include "kits/adnetwork/MainThreadQueue.h"

namespace kits {
namespace {

using nlohmann::json;
using testing::FrameClock;
using testing::LoadKind;
using testing::LoadProbe;
using testing::ShowAny;

// Gives each test its own SDK with default options and a clock that starts at frame 0. A test that
// needs other options calls Make again before it requests anything, because requests made on the
// replaced SDK are lost with it.
class AdNetworkTest : public ::testing::Test {
  protected:
    // The new SDK is constructed before the assignment destroys the old one, so for a moment two
    // exist. The clock is not reset, which is harmless only while no time has been run yet.
    void Make(AdNetworkOptions options = {}) { sdk = std::make_unique<AdNetwork>(std::move(options)); }
    void SetUp() override { Make(); }
    void Run(double seconds) { clock.Run(*sdk, seconds); }

    // Loads (kind, id) and runs until the result is in; returns whether it filled.
    bool LoadOk(AdKind kind, const std::string& id) {
        // The callback writes into this local through a pointer, so the result has to arrive
        // during the Run below. A latency above one second would leave the SDK holding a callback
        // into a dead object.
        LoadProbe probe;
        LoadKind(*sdk, kind, id, probe);
        Run(1.0);
        EXPECT_EQ(probe.calls, 1);
        return probe.ad != nullptr;
    }

    // Like LoadOk but hands the ad over. The probe's reference goes away on return, so the caller
    // holds the only one a test can see, which matters where a test drops an ad on purpose.
    std::shared_ptr<FullScreenAd> Loaded(AdKind kind, const std::string& id) {
        LoadProbe probe;
        LoadKind(*sdk, kind, id, probe);
        Run(1.0);
        EXPECT_TRUE(probe.ad) << "load of " << id << " failed";
        return probe.ad;
    }

    FrameClock clock;
    std::unique_ptr<AdNetwork> sdk;
};

TEST_F(AdNetworkTest, StartCompletesAfterItsLatencyOnTheWorkerWithAdaptersInOrder) {
    AdNetworkOptions options;
    // The names are deliberately not in alphabetical order: a status map that sorted its keys
    // would give a, m, z and fail the comparison at the end.
    options.adapters = {
        {"z.Ready", AdapterStatus(AdapterStatus::State::Ready, "ok")},
        {"a.NotReady", AdapterStatus(AdapterStatus::State::NotReady, "timeout")},
        {"m.Other", AdapterStatus(AdapterStatus::State::Other, "?")},
    };
    Make(options);

    int completions = 0;
    std::thread::id thread;
    std::vector<std::pair<std::string, AdapterStatus::State>> seen;
    sdk->Start([&](const InitializationStatus& status) {
        ++completions;
        thread = std::this_thread::get_id();
        for (const auto& [name, adapter] : status.GetAdapterStatusMap())
            seen.emplace_back(name, adapter.GetState());
    });
    EXPECT_EQ(completions, 0) << "never inside the request call";
    EXPECT_TRUE(sdk->SimState().startCalled);

    // 0.25 s is 15 frames and the 0.05 s that follows is 3 more, so initialization has to complete
    // after 15/60 s and no later than 18/60 = 0.3 s.
    Run(0.25);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(sdk->SimState().initialized);
    Run(0.05);
    ASSERT_EQ(completions, 1);
    EXPECT_TRUE(sdk->SimState().initialized);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(thread, sdk->WorkerThreadId());
    const std::vector<std::pair<std::string, AdapterStatus::State>> expected = {
        {"z.Ready", AdapterStatus::State::Ready},
        {"a.NotReady", AdapterStatus::State::NotReady},
        {"m.Other", AdapterStatus::State::Other},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(AdNetworkTest, DefaultAdaptersIncludeAReadyAndANotReadyOne) {
    std::optional<InitializationStatus> status;
    sdk->Start([&](const InitializationStatus& s) { status = s; });
    Run(0.3);
    ASSERT_TRUE(status);
    bool ready = false, notReady = false;
    for (const auto& [name, adapter] : status->GetAdapterStatusMap()) {
        ready |= adapter.GetState() == AdapterStatus::State::Ready;
        notReady |= adapter.GetState() == AdapterStatus::State::NotReady;
        // Compares addresses, not values: Find must return the very element that the map holds, so
        // the map has to be handed out by reference and not as a copy.
        EXPECT_EQ(status->Find(name), &adapter);
    }
    EXPECT_TRUE(ready && notReady);
    EXPECT_EQ(status->Find("no.such.Adapter"), nullptr);
}

// A returned value means the control was refused, and nullopt means it worked. SimInit is refused
// both before a Start is pending and again after the pending ones are done.
TEST_F(AdNetworkTest, SimInitCompletesPendingStartsAtOnceAndOnlyOnce) {
    EXPECT_TRUE(sdk->SimInit().has_value()) << "nothing pending yet";
    int completions = 0;
    sdk->Start([&](const InitializationStatus&) { ++completions; });
    sdk->Start([&](const InitializationStatus&) { ++completions; });
    EXPECT_EQ(sdk->SimInit(), std::nullopt);
    EXPECT_EQ(completions, 2);
    // One second goes well past the normal initialization latency, so a completion still scheduled
    // from either Start would show up here as a third call.
    Run(1.0);
    EXPECT_EQ(completions, 2) << "the scheduled completions must not fire again";
    EXPECT_TRUE(sdk->SimInit().has_value());
}

TEST_F(AdNetworkTest, LoadsCompleteAfterTheirKindsLatencyOffTheCallingThread) {
    AdNetworkOptions options;
    // Four different latencies, so that a load timed with another kind's value lands outside the
    // 0.02 s window checked below.
    options.loadLatency = {.interstitial = 0.2, .rewarded = 0.4, .rewardedInterstitial = 0.6, .appOpen = 0.8};
    Make(options);
    const struct {
        AdKind kind;
        double latency;
    } cases[] = {{AdKind::Interstitial, 0.2},
                 {AdKind::Rewarded, 0.4},
                 {AdKind::RewardedInterstitial, 0.6},
                 {AdKind::AppOpen, 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(AdKindName(c.kind)));
        const double start = sdk->Now();
        LoadProbe probe;
        LoadKind(*sdk, c.kind, "unit-1", probe);
        EXPECT_EQ(probe.calls, 0) << "never inside the request call";
        // Advance takes an absolute time, which allows a check closer than a frame. For the
        // rewarded case this is start + 0.38, then start + 0.4.
        sdk->Advance(start + c.latency - 0.02);
        EXPECT_EQ(probe.calls, 0) << "too early";
        sdk->Advance(start + c.latency);
        ASSERT_EQ(probe.calls, 1);
        ASSERT_TRUE(probe.ad);
        EXPECT_FALSE(probe.error);
        EXPECT_EQ(probe.ad->GetKind(), c.kind);
        EXPECT_EQ(probe.ad->GetAdUnitId(), "unit-1");
        EXPECT_EQ(probe.thread, sdk->WorkerThreadId());
        EXPECT_NE(probe.thread, std::this_thread::get_id());
        // The direct Advance calls did not move the fixture's clock, so this Run begins behind
        // them: in the first case the SDK was at 0.2 s and is next given 1/60 s. A full second
        // exceeds the longest latency of 0.8 s, so the clock has caught up again before the next
        // case.
        Run(1.0);
        EXPECT_EQ(probe.calls, 1);
    }
}

TEST_F(AdNetworkTest, FillOutcomeTakesQueuedThenConfiguredThenDefault) {
    AdNetworkOptions options;
    options.fillRules = {{AdKind::Interstitial, "configured-fail", false}};
    Make(options);

    // Outcomes are queued per kind and unit id and used up one per load, first in first out. The
    // pattern false, true, false would expose a queue that kept just the latest value or was read
    // from the wrong end.
    sdk->SimFill(AdKind::Interstitial, "queued", false);
    sdk->SimFill(AdKind::Interstitial, "queued", true);
    sdk->SimFill(AdKind::Interstitial, "queued", false);
    sdk->SimFill(AdKind::Rewarded, "queued", false); // another kind's queue
    EXPECT_FALSE(LoadOk(AdKind::Interstitial, "queued"));
    EXPECT_TRUE(LoadOk(AdKind::Interstitial, "queued"));
    EXPECT_FALSE(LoadOk(AdKind::Interstitial, "queued"));
    EXPECT_TRUE(LoadOk(AdKind::Interstitial, "queued")) << "queue used up: default";
    EXPECT_FALSE(LoadOk(AdKind::Rewarded, "queued"));

    EXPECT_FALSE(LoadOk(AdKind::Interstitial, "configured-fail"));
    EXPECT_TRUE(LoadOk(AdKind::Rewarded, "configured-fail")) << "the rule is for interstitials only";
    sdk->SimFill(AdKind::Interstitial, "configured-fail", true);
    EXPECT_TRUE(LoadOk(AdKind::Interstitial, "configured-fail"))
        << "a queued outcome beats the configuration";
    // The queued outcome covered one load only, so the configured rule applies again.
    EXPECT_FALSE(LoadOk(AdKind::Interstitial, "configured-fail"));

    // The default decides only for units with neither a queued outcome nor a rule, which is why
    // this uses an id not seen before.
    sdk->SimDefault(false);
    EXPECT_FALSE(LoadOk(AdKind::AppOpen, "anything"));
    sdk->SimFill(AdKind::AppOpen, "anything", true);
    EXPECT_TRUE(LoadOk(AdKind::AppOpen, "anything"));
    sdk->SimDefault(true);
    EXPECT_TRUE(LoadOk(AdKind::AppOpen, "anything"));
}

TEST_F(AdNetworkTest, AFailedLoadCarriesANoFillErrorWithAMessage) {
    sdk->SimFill(AdKind::Rewarded, "r1", false);
    LoadProbe probe;
    LoadKind(*sdk, AdKind::Rewarded, "r1", probe);
    Run(1.0);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.ad, nullptr);
    ASSERT_TRUE(probe.error);
    EXPECT_EQ(probe.error->GetCode(), AdError::NoFill);
    EXPECT_FALSE(probe.error->GetMessage().empty());
    EXPECT_EQ(probe.error->GetAdUnitId(), "r1");
    EXPECT_NE(probe.error->ToString().find(probe.error->GetMessage()), std::string::npos);
}

// An outcome is drawn when the load is requested, not when it completes. The first load found an
// empty queue and fills by default; drawn at completion, it would have taken the failure meant for
// the second.
TEST_F(AdNetworkTest, TheOutcomeBelongsToTheRequestThatWasMadeBeforeTheRule) {
    LoadProbe first, second;
    LoadKind(*sdk, AdKind::Interstitial, "i1", first);
    sdk->SimFill(AdKind::Interstitial, "i1", false); // queued while the first load is in flight
    LoadKind(*sdk, AdKind::Interstitial, "i1", second);
    Run(1.0);
    EXPECT_TRUE(first.ad);
    EXPECT_FALSE(second.ad);
}

TEST_F(AdNetworkTest, EveryCallIsRecordedOnceInOrder) {
    sdk->SetRequestConfiguration(RequestConfiguration().SetTestDeviceIds({"dev-a", "dev-b"}));
    // A null completion callback is allowed, and the call is recorded all the same.
    sdk->Start(nullptr);
    sdk->PartnerSetConsent(true);
    LoadProbe i, a;
    sdk->LoadInterstitial("i1", AdRequest().SetNonPersonalized(true), i.Callback<InterstitialAd>());
    sdk->LoadAppOpen("a1", AdRequest(), ScreenOrientation::Landscape, a.Callback<AppOpenAd>());
    Run(1.0);
    // The probe keeps the ad as its base type. The cast is valid because this probe was filled by
    // LoadInterstitial.
    std::static_pointer_cast<InterstitialAd>(i.ad)->Show();
    sdk->PartnerSetConsent(false);

    // The order of the records counts, but the order of keys inside a record does not, since JSON
    // objects compare by content. Only the app open load carries an orientation.
    const std::vector<json> expected = {
        {{"call", "request_configuration"}, {"testDeviceIds", json::array({"dev-a", "dev-b"})}},
        {{"call", "start"}},
        {{"call", "partner_consent"}, {"consent", true}},
        {{"call", "load"}, {"kind", "interstitial"}, {"id", "i1"}, {"nonPersonalized", true}},
        {{"call", "load"},
         {"kind", "appopen"},
         {"id", "a1"},
         {"nonPersonalized", false},
         {"orientation", "landscape"}},
        {{"call", "show"}, {"kind", "interstitial"}, {"id", "i1"}},
        {{"call", "partner_consent"}, {"consent", false}},
    };
    EXPECT_EQ(sdk->TakeCalls(), expected);
    EXPECT_TRUE(sdk->TakeCalls().empty()) << "a take clears the records";
    EXPECT_EQ(sdk->GetRequestConfiguration().GetTestDeviceIds(),
              (std::vector<std::string>{"dev-a", "dev-b"}));
}

TEST_F(AdNetworkTest, CallsFromManyThreadsAreAllRecorded) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                sdk->PartnerSetConsent((t + i) % 2 == 0);
        });
    // The threads must be joined before the calls are taken, or late records would be missed. 4
    // threads with 50 calls each give 200; only the count is checked, as the interleaving differs
    // from run to run.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(sdk->TakeCalls().size(), 200u);
}

TEST_F(AdNetworkTest, AShownAdCoversTheScreenAndPausesAndResumesTheApp) {
    std::vector<std::string> events; // written on the worker, read after Advance or a Sim call returns
    std::vector<std::thread::id> threads;
    auto note = [&](std::string what) {
        events.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    };
    // The handler is set before the show so that the pause is seen. The app is paused before the
    // ad reports that it opened, and resumed before it reports that it closed.
    sdk->SetAppPauseHandler([&](bool paused) { note(paused ? "pause" : "resume"); });
    auto ad = Loaded(AdKind::Interstitial, "i1");
    ad->FullScreenContentOpened().Attach([&] { note("opened"); });
    ad->FullScreenContentClosed().Attach([&] { note("closed"); });
    ASSERT_EQ(sdk->SimState().loaded.size(), 1u);

    // Show changes the state at once, so SimState already has the ad on screen, while the
    // callbacks wait for the next Advance.
    ShowAny(ad);
    EXPECT_TRUE(events.empty()) << "never inside the show call";
    auto state = sdk->SimState();
    ASSERT_TRUE(state.onScreen);
    EXPECT_EQ(state.onScreen->kind, AdKind::Interstitial);
    EXPECT_EQ(state.onScreen->adUnitId, "i1");
    EXPECT_FALSE(state.onScreen->rewarded);
    EXPECT_TRUE(state.loaded.empty()) << "a shown ad is no longer waiting";
    EXPECT_TRUE(ad->WasShown());

    Run(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "opened"}));
    Run(30);
    EXPECT_TRUE(sdk->SimState().onScreen) << "an interstitial stays until closed";

    // No Run follows: SimClose itself waits until the worker has delivered the resume and closed
    // events.
    EXPECT_EQ(sdk->SimClose(), std::nullopt);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "opened", "resume", "closed"}));
    EXPECT_FALSE(sdk->SimState().onScreen);
    for (auto id : threads)
        EXPECT_EQ(id, sdk->WorkerThreadId());
}

TEST_F(AdNetworkTest, SimControlsWithNothingOnScreenAreErrors) {
    EXPECT_TRUE(sdk->SimClose().has_value());
    EXPECT_TRUE(sdk->SimReward().has_value());
    auto ad = Loaded(AdKind::Interstitial, "i1");
    ShowAny(ad);
    EXPECT_TRUE(sdk->SimReward().has_value()) << "an interstitial has no reward";
    EXPECT_EQ(sdk->SimClose(), std::nullopt);
    EXPECT_TRUE(sdk->SimClose().has_value()) << "already closed";
}

TEST_F(AdNetworkTest, AnAdIsShownOnlyOnce) {
    auto ad = Loaded(AdKind::AppOpen, "a1");
    std::vector<int> failures;
    ad->FullScreenContentFailed().Attach([&](const AdError& e) { failures.push_back(e.GetCode()); });
    ShowAny(ad);
    sdk->SimClose();
    // Drops the records of the load and the first show, so what is left at the end is the second
    // show alone. A show is recorded even when it fails.
    sdk->TakeCalls();

    ShowAny(ad);
    EXPECT_FALSE(sdk->SimState().onScreen);
    EXPECT_TRUE(failures.empty()) << "the failure is reported later, not inside the call";
    Run(1.0 / 60);
    EXPECT_EQ(failures, (std::vector<int>{AdError::AlreadyShown}));
    const std::vector<json> expected = {{{"call", "show"}, {"kind", "appopen"}, {"id", "a1"}}};
    EXPECT_EQ(sdk->TakeCalls(), expected);
}

TEST_F(AdNetworkTest, ShowingWhileAnotherAdIsOnScreenFailsAndKeepsTheSecondAdForLater) {
    auto first = Loaded(AdKind::Interstitial, "i1");
    auto second = Loaded(AdKind::Rewarded, "r1");
    std::vector<int> failures;
    second->FullScreenContentFailed().Attach([&](const AdError& e) { failures.push_back(e.GetCode()); });

    ShowAny(first);
    // The refused show does not use the ad up: it stays in the loaded list, is not marked as
    // shown, and can be shown once the first ad is closed.
    ShowAny(second, [](const Reward&) {});
    Run(1.0 / 60);
    EXPECT_EQ(failures, (std::vector<int>{AdError::AdOnScreen}));
    EXPECT_EQ(sdk->SimState().onScreen->adUnitId, "i1");
    ASSERT_EQ(sdk->SimState().loaded.size(), 1u);
    EXPECT_FALSE(second->WasShown());

    sdk->SimClose();
    ShowAny(second, [](const Reward&) {});
    EXPECT_EQ(sdk->SimState().onScreen->adUnitId, "r1");
}

// Runs the same tests for both kinds that give a reward, with GetParam as the kind to load.
class RewardedKinds : public AdNetworkTest, public ::testing::WithParamInterface<AdKind> {};

TEST_P(RewardedKinds, TheRewardIsEarnedAfterTheCountdownOnTheWorkerAndOnlyOnce) {
    AdNetworkOptions options;
    options.reward = {"minutes", 1};
    Make(options);
    auto ad = Loaded(GetParam(), "unit");
    // The reward callback runs on the worker, so the counter is atomic.
    std::atomic<int> rewards{0};
    std::thread::id rewardThread;
    Reward got;
    ShowAny(ad, [&](const Reward& r) {
        got = r;
        rewardThread = std::this_thread::get_id();
        ++rewards;
    });
    auto state = sdk->SimState();
    ASSERT_TRUE(state.onScreen);
    EXPECT_TRUE(state.onScreen->rewarded);
    EXPECT_NEAR(state.onScreen->countdownLeft, 5.0, 1e-9);

    Run(2.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_NEAR(sdk->SimState().onScreen->countdownLeft, 3.0, 1e-6);
    // The countdown is 5 s, or 300 frames: 120 have passed, these 174 make 294, and the last 6
    // complete it. The reward is therefore due exactly on the final frame of the next Run.
    Run(2.9);
    EXPECT_EQ(rewards, 0);
    Run(0.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardThread, sdk->WorkerThreadId());
    EXPECT_EQ(got.type, "minutes");
    EXPECT_EQ(got.amount, 1);

    state = sdk->SimState();
    ASSERT_TRUE(state.onScreen) << "the ad stays up until the player closes it";
    EXPECT_TRUE(state.onScreen->rewardEarned);
    EXPECT_EQ(state.onScreen->countdownLeft, 0);
    EXPECT_TRUE(sdk->SimReward().has_value()) << "already earned";
    Run(10);
    sdk->SimClose();
    EXPECT_EQ(rewards, 1);
}

TEST_P(RewardedKinds, ClosingBeforeTheCountdownEndsEarnsNothing) {
    auto ad = Loaded(GetParam(), "unit");
    int rewards = 0;
    ShowAny(ad, [&](const Reward&) { ++rewards; });
    // 294 of the 300 countdown frames. The long Run after the close shows that the countdown ends
    // with the ad and does not go on behind it.
    Run(4.9);
    EXPECT_EQ(sdk->SimClose(), std::nullopt);
    Run(10);
    EXPECT_EQ(rewards, 0);
}

TEST_P(RewardedKinds, SimRewardEarnsAtOnceFromTheWorker) {
    auto ad = Loaded(GetParam(), "unit");
    int rewards = 0;
    std::thread::id rewardThread;
    ShowAny(ad, [&](const Reward&) {
        ++rewards;
        rewardThread = std::this_thread::get_id();
    });
    Run(1.0);
    EXPECT_EQ(sdk->SimReward(), std::nullopt);
    EXPECT_EQ(rewards, 1) << "delivered before SimReward returns";
    EXPECT_EQ(rewardThread, sdk->WorkerThreadId());
    EXPECT_NE(rewardThread, std::this_thread::get_id());
    Run(10);
    EXPECT_EQ(rewards, 1) << "the countdown must not earn it a second time";
}

// GoogleTest accepts only unique, non-empty names made of letters, digits and underscores here, so
// AdKindName has to give such a name for each kind listed.
INSTANTIATE_TEST_SUITE_P(AdNetwork, RewardedKinds,
                         ::testing::Values(AdKind::Rewarded, AdKind::RewardedInterstitial),
                         [](const auto& info) { return std::string(AdKindName(info.param)); });

TEST_F(AdNetworkTest, LoadedListsOnlyUnshownAdsTheAppStillHolds) {
    auto kept = Loaded(AdKind::Interstitial, "i1");
    auto dropped = Loaded(AdKind::Rewarded, "r1");
    auto shown = Loaded(AdKind::AppOpen, "a1");
    EXPECT_EQ(sdk->SimState().loaded.size(), 3u);
    // This was the last reference, so the ad leaves the list. An SDK that kept its own owning
    // pointer for the list would still report it.
    dropped.reset();
    ShowAny(shown);
    const auto loaded = sdk->SimState().loaded;
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].kind, AdKind::Interstitial);
    EXPECT_EQ(loaded[0].adUnitId, "i1");
}

TEST_F(AdNetworkTest, CallbacksMayCallBackIntoTheSdk) {
    // The unit rotation: a failed load starts the next id's load from inside the callback.
    sdk->SimFill(AdKind::Interstitial, "a", false);
    std::vector<std::string> results;
    // A std::function, because the lambda has to call itself by name. The inner callback copies
    // id, since the parameter is gone by the time the result arrives.
    std::function<void(std::string)> load = [&](std::string id) {
        sdk->LoadInterstitial(id, {},
                              [&, id](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                                  results.push_back(id + (ad ? ":ok" : ":fail"));
                                  if (!ad)
                                      load("b");
                                  else
                                      ad->Show();
                              });
    };
    load("a");
    // The second load starts only when the first has failed, so its latency counts from that
    // moment. Half a second has room for one load but not for two in a row.
    Run(0.5);
    EXPECT_EQ(results, (std::vector<std::string>{"a:fail"}));
    Run(0.5);
    EXPECT_EQ(results, (std::vector<std::string>{"a:fail", "b:ok"}));
    EXPECT_TRUE(sdk->SimState().onScreen);
}

TEST_F(AdNetworkTest, WithAMainThreadQueueEverythingButTheRewardIsPosted) {
    MainThreadQueue queue;
    AdNetworkOptions options;
    options.mainThreadQueue = &queue;
    Make(options);
    const auto mainThread = std::this_thread::get_id();

    std::vector<std::pair<std::string, bool>> seen; // event, ran on the main thread
    auto note = [&](std::string what) {
        seen.emplace_back(std::move(what), std::this_thread::get_id() == mainThread);
    };
    sdk->SetAppPauseHandler([&](bool paused) { note(paused ? "pause" : "resume"); });
    sdk->Start([&](const InitializationStatus&) { note("started"); });
    // Stays null until the queue is drained, because the callback that sets it is posted too.
    std::shared_ptr<RewardedAd> ad;
    sdk->LoadRewarded("r1", {}, [&](std::shared_ptr<RewardedAd> loaded, std::optional<LoadAdError>) {
        ad = loaded;
        note("loaded");
    });
    auto banner = sdk->CreateBannerView("b1", AdSize::SmartBanner(), AdPosition::Top);
    banner->Loaded().Attach([&] { note("banner loaded"); });
    banner->Load({});

    Run(1.0);
    EXPECT_TRUE(seen.empty()) << "posted, not run, until the app drains";
    queue.Drain();
    ASSERT_TRUE(ad);
    // The events come in the order they completed, not the order they were requested: the rewarded
    // load was requested before the banner but finishes after it.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"started", true}, {"banner loaded", true}, {"loaded", true}};
    EXPECT_EQ(seen, expected);

    seen.clear();
    std::atomic<bool> rewarded{false};
    std::thread::id rewardThread;
    ad->FullScreenContentClosed().Attach([&] { note("closed"); });
    ad->Show([&](const Reward&) {
        // The id is written before the atomic flag, so a reader that sees the flag set also sees
        // the id.
        rewardThread = std::this_thread::get_id();
        rewarded = true;
    });
    Run(5.0);
    EXPECT_TRUE(rewarded) << "the reward is not posted";
    EXPECT_EQ(rewardThread, sdk->WorkerThreadId());
    sdk->SimClose();
    EXPECT_TRUE(seen.empty());
    queue.Drain();
    // Even the pause, raised when the ad went up, waited for this Drain, and so did the events
    // from SimClose. There is no opened event because nothing was attached for it.
    const std::vector<std::pair<std::string, bool>> afterShow = {
        {"pause", true}, {"resume", true}, {"closed", true}};
    EXPECT_EQ(seen, afterShow);
}

TEST_F(AdNetworkTest, InstanceIsTheLiveSdkAndAdsOutlivingItAreInert) {
    EXPECT_EQ(AdNetwork::Instance(), sdk.get());
    auto ad = Loaded(AdKind::Interstitial, "i1");
    auto banner = sdk->CreateBannerView("b1", AdSize::Banner(), AdPosition::Bottom);
    LoadProbe late;
    // Left pending on purpose: no time is run before the SDK is destroyed.
    LoadKind(*sdk, AdKind::Rewarded, "r1", late);

    sdk.reset();
    EXPECT_EQ(AdNetwork::Instance(), nullptr);
    // The ad has to answer GetKind and accept Show without an SDK behind it, so neither may depend
    // on the destroyed object.
    ShowAny(ad);
    banner->Load({});
    banner->Destroy();
    EXPECT_EQ(late.calls, 0) << "a pending result dies with the SDK";
}

} // namespace
} // namespace kits
