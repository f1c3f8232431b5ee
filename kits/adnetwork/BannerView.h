#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "kits/adnetwork/AdEvent.h"
#include "kits/adnetwork/AdPosition.h"
#include "kits/adnetwork/AdRequest.h"
#include "kits/adnetwork/AdSize.h"
#include "kits/adnetwork/LoadAdError.h"

namespace kits {

class AdNetworkCore;

// A banner at a fixed position, made by AdNetwork::CreateBannerView. Once loaded it stays on screen until
// destroyed; a destroyed view raises no more events and cannot load again. Dropping the last reference
// destroys it too.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void Load(const AdRequest& request);
    void Destroy();
    bool IsDestroyed() const { return destroyed_.load(); }

    const std::string& GetAdUnitId() const { return adUnitId_; }
    const AdSize& GetSize() const { return size_; }
    AdPosition GetPosition() const { return position_; }

    AdEvent<>& Loaded() { return loaded_; }
    AdEvent<const LoadAdError&>& LoadFailed() { return loadFailed_; }

  private:
    friend class AdNetworkCore;
    BannerView(std::uint64_t serial, std::string adUnitId, AdSize size, AdPosition position,
               std::weak_ptr<AdNetworkCore> core);

    const std::uint64_t serial_;
    const std::string adUnitId_;
    const AdSize size_;
    const AdPosition position_;
    const std::weak_ptr<AdNetworkCore> core_;
    std::atomic<bool> destroyed_{false};
    AdEvent<> loaded_;
    AdEvent<const LoadAdError&> loadFailed_;
};

} // namespace kits
