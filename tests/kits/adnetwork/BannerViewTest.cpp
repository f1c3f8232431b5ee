/*
 * Runs banner views against a simulated ad SDK and compares what the app sees with what the SDK
 * recorded. A test creates a view, attaches handlers, calls Load and then steps the frame clock,
 * because a load's result comes only as simulated time passes. Handlers run on the SDK's worker
 * thread and write to locals that the test reads after Run returns. SimState shows the banners
 * alive now, while TakeCalls hands over the log of SDK calls and clears it. The last tests check
 * the ad sizes by themselves, without an SDK.
 */
#include "kits/adnetwork/BannerView.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AdNetworkTestSupport.h"
#include "kits/adnetwork/AdNetwork.h"

namespace kits {
namespace {

using nlohmann::json;

// gtest builds a new fixture for each test, so the clock, banners, call log and queued fill
// results never carry over from one test to another.
class BannerViewTest : public ::testing::Test {
  protected:
    // Time adds up over calls within a test: Run(0.25) and then Run(0.05) reach 0.30 s.
    void Run(double seconds) { clock.Run(sdk, seconds); }
    // Empties the whole log, not only the matching entries, so calls with other names are lost to
    // any later check.
    std::vector<json> CallsNamed(const std::string& name) {
        std::vector<json> out;
        for (auto& call : sdk.TakeCalls())
            if (call["call"] == name) out.push_back(call);
        return out;
    }

    testing::FrameClock clock;
    AdNetwork sdk;
};

TEST_F(BannerViewTest, CreateLoadShowDestroy) {
    auto view = sdk.CreateBannerView("rect", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    int loaded = 0;
    // A default thread id stands for no thread, so the comparison with the worker's id would also
    // fail if the handler had never run.
    std::thread::id thread;
    view->Loaded().Attach([&] {
        ++loaded;
        thread = std::this_thread::get_id();
    });
    ASSERT_EQ(sdk.SimState().banners.size(), 1u);
    EXPECT_EQ(sdk.SimState().banners[0].state, BannerState::Created);

    view->Load(AdRequest());
    EXPECT_EQ(sdk.SimState().banners[0].state, BannerState::Loading);
    EXPECT_EQ(loaded, 0);
    // The result is due after 0.25 s and no later than 0.30 s, so the two runs bracket the load
    // delay. The other tests rely on it: 0.1 s leaves a load pending and 1.0 s completes it.
    Run(0.25);
    EXPECT_EQ(loaded, 0);
    Run(0.05);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(thread, sdk.WorkerThreadId());
    const auto banner = sdk.SimState().banners.at(0);
    EXPECT_EQ(banner.state, BannerState::Loaded);
    EXPECT_EQ(banner.adUnitId, "rect");
    EXPECT_EQ(banner.position, AdPosition::BottomLeft);
    EXPECT_EQ(banner.size, AdSize::MediumRectangle());
    Run(60);
    EXPECT_EQ(sdk.SimState().banners.size(), 1u) << "a loaded banner stays until destroyed";

    view->Destroy();
    // The second Destroy must do nothing; the expected log below holds a single banner_destroy.
    view->Destroy();
    EXPECT_TRUE(view->IsDestroyed());
    EXPECT_TRUE(sdk.SimState().banners.empty());
    // The whole log is compared in order, so an extra call would fail too. In particular, the
    // load's completion and the long wait add no entries.
    const std::vector<json> expected = {
        {{"call", "banner_create"},
         {"id", "rect"},
         {"position", "bottomleft"},
         {"size", "mediumrectangle"},
         {"width", 300},
         {"height", 250}},
        {{"call", "load"}, {"kind", "banner"}, {"id", "rect"}, {"nonPersonalized", false}},
        {{"call", "banner_destroy"}, {"id", "rect"}},
    };
    EXPECT_EQ(sdk.TakeCalls(), expected);
}

TEST_F(BannerViewTest, AFailedLoadRaisesLoadFailedToTheHandlersStillAttached) {
    // Queues one failure for this ad unit, which a single load uses up.
    sdk.SimFill(AdKind::Banner, "top", false);
    auto view = sdk.CreateBannerView("top", AdSize::SmartBanner(), AdPosition::Top);
    std::vector<std::string> calls;
    view->Loaded().Attach([&] { calls.push_back("loaded"); });
    // Attach returns a token for Detach. The first Detach finds the handler and returns true;
    // repeating it with the same token returns false.
    auto detached = view->LoadFailed().Attach([&](const LoadAdError&) { calls.push_back("detached"); });
    view->LoadFailed().Attach([&](const LoadAdError& e) { calls.push_back("failed:" + e.GetAdUnitId()); });
    EXPECT_TRUE(view->LoadFailed().Detach(detached));
    EXPECT_FALSE(view->LoadFailed().Detach(detached));

    view->Load({});
    Run(1.0);
    // One entry proves three things: the detached handler stayed silent, Loaded was not raised,
    // and the error carries the ad unit id.
    EXPECT_EQ(calls, (std::vector<std::string>{"failed:top"}));
    EXPECT_EQ(sdk.SimState().banners.at(0).state, BannerState::Failed);

    view->Load({}); // the queued failure is used up
    Run(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"failed:top", "loaded"}));
}

TEST_F(BannerViewTest, ADestroyedViewRaisesNothingAndLoadsNoMore) {
    auto view = sdk.CreateBannerView("top", AdSize::SmartBanner(), AdPosition::Top);
    int events = 0;
    view->Loaded().Attach([&] { ++events; });
    view->LoadFailed().Attach([&](const LoadAdError&) { ++events; });
    view->Load({});
    // Stops well before the result is due, so Destroy hits a load that is still pending.
    Run(0.1);
    view->Destroy();
    Run(1.0);
    EXPECT_EQ(events, 0);
    // Throws away the create, load and destroy entries, so that the check at the end sees only
    // what the second Load adds.
    sdk.TakeCalls();
    view->Load({});
    Run(1.0);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(sdk.TakeCalls().empty()) << "loading a destroyed view is not an SDK call";
}

TEST_F(BannerViewTest, ANewerLoadMakesAnOlderOnesResultStale) {
    // The first load takes the only queued failure and the second one fills. If the stale result
    // got through, "failed" would appear in the list beside "loaded".
    sdk.SimFill(AdKind::Banner, "top", false);
    auto view = sdk.CreateBannerView("top", AdSize::SmartBanner(), AdPosition::Top);
    std::vector<std::string> calls;
    view->Loaded().Attach([&] { calls.push_back("loaded"); });
    view->LoadFailed().Attach([&](const LoadAdError&) { calls.push_back("failed"); });
    view->Load({});
    Run(0.1);
    view->Load({});
    Run(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"loaded"}));
}

TEST_F(BannerViewTest, DroppingTheLastReferenceDestroysTheBanner) {
    auto view = sdk.CreateBannerView("top", AdSize::SmartBanner(), AdPosition::Top);
    view->Load({});
    // Drops the only reference the test holds. The banner goes at once, which shows that the
    // pending load does not keep the view alive.
    view.reset();
    EXPECT_TRUE(sdk.SimState().banners.empty());
    EXPECT_EQ(CallsNamed("banner_destroy").size(), 1u);
    Run(1.0); // the pending load finds nothing to report to
}

TEST_F(BannerViewTest, AFailureHandlerMayReplaceItsViewFromTheWorker) {
    // The banner unit's rotation: on failure, destroy the view and load a fresh one for the next id.
    sdk.SimFill(AdKind::Banner, "first", false);
    std::shared_ptr<BannerView> current =
        sdk.CreateBannerView("first", AdSize::SmartBanner(), AdPosition::Top);
    bool secondLoaded = false;
    // Captures `current` by reference, and the assignment inside drops the test's reference to the
    // view whose LoadFailed is still being raised. Raising an event must therefore survive its own
    // view being replaced, and creating and loading a view must work on the worker thread.
    current->LoadFailed().Attach([&](const LoadAdError&) {
        current->Destroy();
        current = sdk.CreateBannerView("second", AdSize::SmartBanner(), AdPosition::Top);
        current->Loaded().Attach([&] { secondLoaded = true; });
        current->Load({});
    });
    current->Load({});
    // Long enough for two loads in a row: the first fails at about 0.3 s and its replacement loads
    // about 0.3 s later.
    Run(1.0);
    EXPECT_TRUE(secondLoaded);
    const auto banners = sdk.SimState().banners;
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].adUnitId, "second");
}

// A smart banner has width 0 and is marked by IsFullWidth instead, so callers can't take Width as
// its real extent. A size made from numbers is named after them, as in 728x90.
TEST(AdSize, NamedSizes) {
    const struct {
        AdSize size;
        std::string name;
        int width;
        int height;
        bool fullWidth;
    } cases[] = {
        {AdSize::Banner(), "banner", 320, 50, false},
        {AdSize::MediumRectangle(), "mediumrectangle", 300, 250, false},
        {AdSize::SmartBanner(), "smartbanner", 0, 50, true},
        {AdSize(728, 90), "728x90", 728, 90, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size.Name(), c.name);
        EXPECT_EQ(c.size.Width(), c.width);
        EXPECT_EQ(c.size.Height(), c.height);
        EXPECT_EQ(c.size.IsFullWidth(), c.fullWidth);
    }
}

TEST(AdSize, AnchoredAdaptiveSpansTheWidthWithABoundedHeight) {
    const auto landscape = AdSize::AnchoredAdaptive(1280, ScreenOrientation::Landscape);
    const auto portrait = AdSize::AnchoredAdaptive(720, ScreenOrientation::Portrait);
    EXPECT_EQ(landscape.Name(), "adaptive");
    EXPECT_EQ(landscape.Width(), 1280);
    EXPECT_EQ(portrait.Width(), 720);
    // Widths 100 and 4000 are extremes that push the height towards its limits; it must stay
    // within 32 to 90 whatever the width.
    for (const auto& size : {landscape, portrait, AdSize::AnchoredAdaptive(100, ScreenOrientation::Landscape),
                             AdSize::AnchoredAdaptive(4000, ScreenOrientation::Portrait)}) {
        EXPECT_GE(size.Height(), 32);
        EXPECT_LE(size.Height(), 90);
    }
    // The same width of 600 in both calls leaves orientation as the only difference: landscape
    // must give the lower banner.
    EXPECT_LT(AdSize::AnchoredAdaptive(600, ScreenOrientation::Landscape).Height(),
              AdSize::AnchoredAdaptive(600, ScreenOrientation::Portrait).Height());
}

} // namespace
} // namespace kits
