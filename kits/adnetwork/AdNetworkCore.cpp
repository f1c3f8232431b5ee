/*
 * Simulates an ad SDK: a request is recorded and its state changed under mutex_, then a task on
 * worker_ brings the result back after a configured latency. Starts, rewards and banner loads are
 * tracked by serials that their tasks look up again when they run, so a result whose subject has
 * gone or been replaced is dropped. App callbacks are taken out under the lock and called after it
 * is released, because they may call back into this class. SimInit and SimReward queue the same
 * completion tasks for the current time and flush the worker.
 */
#include "kits/adnetwork/AdNetworkCore.h"

#include <algorithm>

#include "kits/adnetwork/BannerView.h"
#include "kits/adnetwork/MainThreadQueue.h"

namespace kits {

namespace {

LoadAdError NoFillError(const std::string& adUnitId) {
    return LoadAdError(AdError::NoFill, "No fill.", adUnitId);
}

} // namespace

AdNetworkCore::AdNetworkCore(AdNetworkOptions options)
    : options_(std::move(options)), defaultFill_(options_.defaultFill) {
    // A later rule for the same kind and id overwrites an earlier one.
    for (const auto& rule : options_.fillRules)
        configuredFill_[{rule.kind, rule.adUnitId}] = rule.ok;
}

AdNetworkCore::~AdNetworkCore() {
    Shutdown();
}

// The destructor calls this again after an explicit Shutdown, so stopping the worker twice has to
// be harmless.
void AdNetworkCore::Shutdown() {
    worker_.Stop();
}

// The caller must hold mutex_; it is not recursive, so locking it again here would deadlock.
void AdNetworkCore::RecordLocked(nlohmann::json call) {
    calls_.push_back(std::move(call));
}

std::vector<nlohmann::json> AdNetworkCore::TakeCalls() {
    std::lock_guard lock(mutex_);
    // Reading and clearing in one locked step means a record made by another thread lands in this
    // batch or the next, never in both.
    return std::exchange(calls_, {});
}

// Call this without mutex_ held, since work may run app callbacks right here. Work must own what
// it captures, because a queue may run it after the caller has returned.
void AdNetworkCore::Deliver(std::function<void()> work) {
    if (options_.mainThreadQueue)
        options_.mainThreadQueue->Post(std::move(work));
    else
        work();
}

// --- start and global settings ---

void AdNetworkCore::Start(StartCallback onComplete) {
    std::uint64_t serial;
    {
        std::lock_guard lock(mutex_);
        RecordLocked({{"call", "start"}});
        startCalled_ = true;
        serial = ++nextSerial_;
        // Registered before the task is scheduled, so even a zero latency finds the entry.
        pendingStarts_.emplace(serial, std::move(onComplete));
    }
    worker_.Schedule(worker_.Now() + options_.startLatency, [this, serial] { CompleteStart(serial); });
}

// Erasing the entry under the lock makes each start complete once. With a latency of 0.3, a start
// made at 1.0 is due at 1.3; if SimInit completes it at 1.1, the task at 1.3 finds nothing and
// returns.
void AdNetworkCore::CompleteStart(std::uint64_t serial) {
    StartCallback done;
    {
        std::lock_guard lock(mutex_);
        auto it = pendingStarts_.find(serial);
        if (it == pendingStarts_.end()) return; // already completed by SimInit
        done = std::move(it->second);
        pendingStarts_.erase(it);
        initialized_ = true;
    }
    if (done) Deliver([done, status = InitializationStatus(options_.adapters)] { done(status); });
}

std::optional<std::string> AdNetworkCore::SimInit() {
    // Serials are copied out so that the lock is free during the flush, when CompleteStart needs
    // it. The map is ordered by serial, so starts complete in the order they were made.
    std::vector<std::uint64_t> pending;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : pendingStarts_)
            pending.push_back(entry.first);
    }
    if (pending.empty()) return "No ad network start is pending.";
    const double now = worker_.Now();
    for (auto serial : pending)
        worker_.Schedule(now, [this, serial] { CompleteStart(serial); });
    worker_.Flush();
    return std::nullopt;
}

void AdNetworkCore::SetRequestConfiguration(const RequestConfiguration& config) {
    std::lock_guard lock(mutex_);
    requestConfiguration_ = config;
    RecordLocked({{"call", "request_configuration"}, {"testDeviceIds", config.GetTestDeviceIds()}});
}

RequestConfiguration AdNetworkCore::GetRequestConfiguration() const {
    std::lock_guard lock(mutex_);
    return requestConfiguration_;
}

void AdNetworkCore::PartnerSetConsent(bool consent) {
    std::lock_guard lock(mutex_);
    RecordLocked({{"call", "partner_consent"}, {"consent", consent}});
}

void AdNetworkCore::SetAppPauseHandler(std::function<void(bool paused)> handler) {
    std::lock_guard lock(mutex_);
    // Show and close tasks read the handler when they run, so a replacement set while an ad is on
    // screen receives that ad's resume call.
    pauseHandler_ = std::move(handler);
}

// --- fill ---

bool AdNetworkCore::TakeFillLocked(AdKind kind, const std::string& adUnitId) {
    // Each queued outcome is used up by one load. With false queued and a configured rule of true,
    // the first load fails and the second fills. A drained queue stays in the map, hence the check
    // for empty.
    const std::pair key{kind, adUnitId};
    if (auto it = queuedFill_.find(key); it != queuedFill_.end() && !it->second.empty()) {
        const bool ok = it->second.front();
        it->second.pop_front();
        return ok;
    }
    if (auto it = configuredFill_.find(key); it != configuredFill_.end()) return it->second;
    return defaultFill_;
}

void AdNetworkCore::SimFill(AdKind kind, const std::string& adUnitId, bool ok) {
    std::lock_guard lock(mutex_);
    queuedFill_[{kind, adUnitId}].push_back(ok);
}

void AdNetworkCore::SimDefault(bool ok) {
    std::lock_guard lock(mutex_);
    // Loads already requested keep the outcome they took at request time.
    defaultFill_ = ok;
}

// --- full-screen ads ---

void AdNetworkCore::LoadFullScreen(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                                   std::optional<ScreenOrientation> orientation, AdFactory make,
                                   FullScreenLoadDone done) {
    bool ok;
    {
        std::lock_guard lock(mutex_);
        nlohmann::json call = {{"call", "load"},
                               {"kind", AdKindName(kind)},
                               {"id", adUnitId},
                               {"nonPersonalized", request.IsNonPersonalized()}};
        if (orientation) call["orientation"] = ScreenOrientationName(*orientation);
        RecordLocked(std::move(call));
        // The outcome belongs to this request, so a rule queued after it applies to the next one.
        ok = TakeFillLocked(kind, adUnitId);
    }
    worker_.Schedule(worker_.Now() + options_.loadLatency.For(kind),
                     [this, ok, adUnitId, make = std::move(make), done = std::move(done)] {
                         // A failed load never calls make, so no ad object is created for it.
                         if (!ok) {
                             Deliver([done, error = NoFillError(adUnitId)] { done(nullptr, error); });
                             return;
                         }
                         auto ad = make();
                         {
                             std::lock_guard lock(mutex_);
                             // Listed before the callback is delivered: a Show made from that
                             // callback must find the entry to remove, or a shown ad would stay
                             // listed as loaded. The weak reference leaves the ad's lifetime to
                             // the app.
                             loaded_.push_back(ad);
                         }
                         Deliver([done, ad] { done(ad, std::nullopt); });
                     });
}

// Show calls this with mutex_ held, so the failure event is left to a worker task instead of being
// raised here. The task's reference keeps the ad alive until then.
void AdNetworkCore::FailShow(std::shared_ptr<FullScreenAd> ad, AdError error) {
    worker_.Schedule(worker_.Now(), [this, ad = std::move(ad), error = std::move(error)] {
        Deliver([ad, error] { ad->FullScreenContentFailed().Invoke(error); });
    });
}

void AdNetworkCore::Show(std::shared_ptr<FullScreenAd> ad, FullScreenAd::RewardCallback onReward) {
    const double now = worker_.Now();
    std::uint64_t serial;
    bool rewarded;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the checks, so refused shows also appear among the calls.
        RecordLocked({{"call", "show"}, {"kind", AdKindName(ad->GetKind())}, {"id", ad->GetAdUnitId()}});
        // Tested before the screen check, so showing the ad that is on screen a second time
        // reports AlreadyShown, not AdOnScreen.
        if (ad->WasShown()) {
            FailShow(ad, AdError(AdError::AlreadyShown, "The ad has already been shown."));
            return;
        }
        if (onScreen_) {
            // This ad stays unshown and may be shown later.
            FailShow(ad, AdError(AdError::AdOnScreen, "Another full-screen ad is on screen."));
            return;
        }
        // The checks and the claim of the screen share one lock, so two threads showing at once
        // cannot both succeed.
        ad->shown_ = true;
        std::erase_if(loaded_, [&](const std::weak_ptr<FullScreenAd>& held) {
            auto other = held.lock();
            return !other || other == ad;
        });
        serial = ++nextSerial_;
        rewarded = IsRewardedKind(ad->GetKind());
        onScreen_ =
            Presentation{serial, ad, rewarded, now + options_.rewardCountdown, false, std::move(onReward)};
    }
    // The ad covers the app as on a phone: the app pauses, then the ad reports it opened.
    worker_.Schedule(now, [this, ad] {
        std::function<void(bool)> pause;
        {
            std::lock_guard lock(mutex_);
            pause = pauseHandler_;
        }
        // Both calls travel as one piece of work, so no other queued work can come between the
        // pause and the opened event.
        Deliver([pause, ad] {
            if (pause) pause(true);
            ad->FullScreenContentOpened().Invoke();
        });
    });
    // The serial ties the timer to this presentation. An ad shown at 10.0 with a countdown of 5.0
    // is due at 15.0; if it closes at 12.0 and another opens, the old timer finds a different
    // serial and pays nothing.
    if (rewarded) worker_.Schedule(now + options_.rewardCountdown, [this, serial] { EarnReward(serial); });
}

void AdNetworkCore::EarnReward(std::uint64_t presentation) {
    FullScreenAd::RewardCallback onReward;
    {
        std::lock_guard lock(mutex_);
        if (!onScreen_ || onScreen_->serial != presentation || onScreen_->rewardEarned)
            return; // closed early or already earned
        // Set under the lock before the callback runs, so the countdown and SimReward cannot both
        // pay.
        onScreen_->rewardEarned = true;
        onReward = onScreen_->onReward;
    }
    // Never posted: the app learns of the reward on this thread, as from a real SDK.
    if (onReward) onReward(options_.reward);
}

std::optional<std::string> AdNetworkCore::SimReward() {
    std::uint64_t serial;
    {
        std::lock_guard lock(mutex_);
        if (!onScreen_) return "No full-screen ad is on screen.";
        if (!onScreen_->rewarded)
            return "The ad on screen (" + std::string(AdKindName(onScreen_->ad->GetKind())) +
                   ") has no reward.";
        if (onScreen_->rewardEarned) return "The reward of the ad on screen has already been earned.";
        serial = onScreen_->serial;
    }
    // The ad may close once the lock is released, so EarnReward checks the serial again. The
    // countdown task stays scheduled and later finds the reward already earned.
    worker_.Schedule(worker_.Now(), [this, serial] { EarnReward(serial); });
    worker_.Flush();
    return std::nullopt;
}

std::optional<std::string> AdNetworkCore::SimClose() {
    std::shared_ptr<FullScreenAd> ad;
    {
        std::lock_guard lock(mutex_);
        if (!onScreen_) return "No full-screen ad is on screen.";
        // The screen is freed before the closed event is raised, so its handler can show the next
        // ad at once. The local reference keeps this ad alive for the event, and a countdown still
        // running no longer finds its presentation.
        ad = std::move(onScreen_->ad);
        onScreen_.reset();
    }
    // The app comes back to the foreground, then the ad reports it closed.
    worker_.Schedule(worker_.Now(), [this, ad] {
        std::function<void(bool)> pause;
        {
            std::lock_guard lock(mutex_);
            pause = pauseHandler_;
        }
        Deliver([pause, ad] {
            if (pause) pause(false);
            ad->FullScreenContentClosed().Invoke();
        });
    });
    worker_.Flush();
    return std::nullopt;
}

// --- banners ---

AdNetworkCore::BannerEntry* AdNetworkCore::FindBannerLocked(std::uint64_t serial) {
    // The pointer is valid only while mutex_ stays held, since adding or erasing a banner can move
    // the entries.
    auto it = std::find_if(banners_.begin(), banners_.end(),
                           [&](const BannerEntry& e) { return e.serial == serial; });
    return it == banners_.end() ? nullptr : &*it;
}

std::shared_ptr<BannerView> AdNetworkCore::CreateBanner(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
    std::lock_guard lock(mutex_);
    const auto serial = ++nextSerial_;
    // weak_from_this needs the core to be owned by a shared_ptr; otherwise the view gets an empty
    // link.
    std::shared_ptr<BannerView> view(new BannerView(serial, adUnitId, size, position, weak_from_this()));
    banners_.push_back({serial, view, LiveBanner{adUnitId, position, size, BannerState::Created}, 0});
    RecordLocked({{"call", "banner_create"},
                  {"id", adUnitId},
                  {"position", AdPositionName(position)},
                  {"size", size.Name()},
                  {"width", size.Width()},
                  {"height", size.Height()}});
    return view;
}

void AdNetworkCore::LoadBanner(std::uint64_t banner, const AdRequest& request) {
    std::string adUnitId;
    std::uint64_t loadSerial;
    bool ok;
    {
        std::lock_guard lock(mutex_);
        auto* entry = FindBannerLocked(banner);
        // A destroyed banner leaves no load record and uses up no queued fill outcome.
        if (!entry) return;
        adUnitId = entry->info.adUnitId;
        RecordLocked({{"call", "load"},
                      {"kind", AdKindName(AdKind::Banner)},
                      {"id", adUnitId},
                      {"nonPersonalized", request.IsNonPersonalized()}});
        entry->info.state = BannerState::Loading;
        // If a second load starts before the first result, the entry holds 2 and the first task
        // carries 1, so only the second reports. The first has still used up its fill outcome.
        loadSerial = ++entry->loadSerial;
        ok = TakeFillLocked(AdKind::Banner, adUnitId);
    }
    worker_.Schedule(worker_.Now() + options_.loadLatency.banner, [this, banner, loadSerial, ok, adUnitId] {
        std::shared_ptr<BannerView> view; // released after the lock: its destructor may call DestroyBanner
        {
            std::lock_guard lock(mutex_);
            auto* entry = FindBannerLocked(banner);
            if (!entry || entry->loadSerial != loadSerial) return; // destroyed, or loaded again since
            // Updated before the event is delivered, so a handler that reads SimState does not
            // still see this load as pending.
            entry->info.state = ok ? BannerState::Loaded : BannerState::Failed;
            view = entry->view.lock();
        }
        if (!view) return;
        Deliver([view, ok, adUnitId] {
            // Checked again because the view may be destroyed while the work waits in the
            // main-thread queue.
            if (view->IsDestroyed()) return;
            if (ok)
                view->Loaded().Invoke();
            else
                view->LoadFailed().Invoke(NoFillError(adUnitId));
        });
    });
}

void AdNetworkCore::DestroyBanner(std::uint64_t banner) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(banners_.begin(), banners_.end(),
                           [&](const BannerEntry& e) { return e.serial == banner; });
    // A repeated destroy finds no entry and records nothing.
    if (it == banners_.end()) return;
    RecordLocked({{"call", "banner_destroy"}, {"id", it->info.adUnitId}});
    banners_.erase(it);
}

// --- state ---

AdSimState AdNetworkCore::SimState() const {
    const double now = worker_.Now();
    std::vector<std::shared_ptr<FullScreenAd>> held; // released after the lock
    AdSimState state;
    std::lock_guard lock(mutex_);
    state.startCalled = startCalled_;
    state.initialized = initialized_;
    if (onScreen_) {
        const auto& p = *onScreen_;
        // With the reward due at 15.0, a call at 12.0 reports 3.0. The floor of 0 covers a reward
        // whose time has passed but whose task has not run yet.
        const double left = p.rewarded && !p.rewardEarned ? std::max(0.0, p.rewardDue - now) : 0.0;
        state.onScreen = OnScreenAd{p.ad->GetKind(), p.ad->GetAdUnitId(), p.rewarded, left, p.rewardEarned};
    }
    for (const auto& weak : loaded_) {
        if (auto ad = weak.lock()) {
            state.loaded.push_back({ad->GetKind(), ad->GetAdUnitId()});
            held.push_back(std::move(ad));
        }
    }
    for (const auto& entry : banners_)
        state.banners.push_back(entry.info);
    return state;
}

} // namespace kits
