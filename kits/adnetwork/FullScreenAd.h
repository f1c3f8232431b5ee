#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "kits/adnetwork/AdError.h"
#include "kits/adnetwork/AdEvent.h"
#include "kits/adnetwork/AdKind.h"
#include "kits/adnetwork/Reward.h"

namespace kits {

class AdNetworkCore;

// A loaded ad that covers the screen when shown. It can be shown once; a second show raises
// FullScreenContentFailed. Events are raised on the SDK's thread (or posted, see AdNetworkOptions).
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    using RewardCallback = std::function<void(const Reward&)>;

    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdKind GetKind() const { return kind_; }
    const std::string& GetAdUnitId() const { return adUnitId_; }
    // True once a show has put this ad on screen.
    bool WasShown() const { return shown_.load(); }

    AdEvent<>& FullScreenContentOpened() { return opened_; }
    AdEvent<>& FullScreenContentClosed() { return closed_; }
    AdEvent<const AdError&>& FullScreenContentFailed() { return failed_; }

  protected:
    FullScreenAd(AdKind kind, std::string adUnitId, std::weak_ptr<AdNetworkCore> core);
    void Present(RewardCallback onReward);

  private:
    friend class AdNetworkCore;

    const AdKind kind_;
    const std::string adUnitId_;
    const std::weak_ptr<AdNetworkCore> core_;
    std::atomic<bool> shown_{false};
    AdEvent<> opened_;
    AdEvent<> closed_;
    AdEvent<const AdError&> failed_;
};

} // namespace kits
