/*
 * Keeps the fill amount in range and exposes the image's properties to the registry.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Registry.h"

namespace cv {

void Image::SetFillAmount(float v) {
    // NaN is tested apart because it can slip through a clamp made of comparisons.
    fill_ = std::isnan(v) ? 0.0f : Clamp01(v);
}

CV_REGISTER_CLASS(Image) {
    // Goes through the setter, so a registry value of 1.7 is stored as 1.
    r.Property<float>(
        "fillAmount", [](Image& i) { return i.FillAmount(); }, [](Image& i, float v) { i.SetFillAmount(v); });
    r.Field("sprite", &Image::sprite);
    r.Property<Color>(
        "color", [](Image& g) { return g.color; }, [](Image& g, Color c) { g.color = c; });
    r.Property<bool>(
        "raycastTarget", [](Image& g) { return g.raycastTarget; },
        [](Image& g, bool b) { g.raycastTarget = b; });
}

} // namespace cv
