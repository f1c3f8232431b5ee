/*
 * Declares the app-open kind of full-screen ad, which adds a fixed orientation to the shared base.
 * The private constructor leaves creation to AdNetwork, and Show takes no reward callback.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "kits/adnetwork/FullScreenAd.h"
#include "kits/adnetwork/LoadAdError.h"
#include "kits/adnetwork/ScreenOrientation.h"

namespace kits {

class AppOpenAd final : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>;

    void Show();
    ScreenOrientation GetOrientation() const { return orientation_; }

  private:
    friend class AdNetwork;
    AppOpenAd(std::string adUnitId, ScreenOrientation orientation, std::weak_ptr<AdNetworkCore> core);

    const ScreenOrientation orientation_;
};

} // namespace kits
