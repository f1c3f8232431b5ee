/*
 * Requests a top banner in the service's adaptive size on each enable, if isBanner is set and a
 * service exists.
 */
#include "game/ads/Banner.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"

namespace cv {

void Banner::OnEnable() {
    if (!isBanner) return;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance)
        service->ShowBanner(kits::AdPosition::Top, service->adaptiveSize);
}

CV_REGISTER_CLASS(Banner) {
    r.Field("isBanner", &Banner::isBanner);
}

} // namespace cv
