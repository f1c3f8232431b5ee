/*
 * Forwards a banner's load and destroy calls to the core by serial number; once the core is gone
 * they reach nothing.
 */
#include "kits/adnetwork/BannerView.h"

#include <utility>

#include "kits/adnetwork/AdNetworkCore.h"

namespace kits {

BannerView::BannerView(std::uint64_t serial, std::string adUnitId, AdSize size, AdPosition position,
                       std::weak_ptr<AdNetworkCore> core)
    : serial_(serial), adUnitId_(std::move(adUnitId)), size_(size), position_(position),
      core_(std::move(core)) {}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::Load(const AdRequest& request) {
    if (IsDestroyed()) return;
    if (auto core = core_.lock()) core->LoadBanner(serial_, request);
}

void BannerView::Destroy() {
    // The exchange lets one caller through, so Destroy followed by the destructor tells the core
    // once.
    if (destroyed_.exchange(true)) return;
    if (auto core = core_.lock()) core->DestroyBanner(serial_);
}

} // namespace kits
