/*
 * Keeps the drawable size as a per-engine service and derives the scale and coordinate conversions
 * from it on each call, so a resize shows at once.
 */
#include "engine/input/Screen.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace cv {
namespace {
struct ScreenState {
    Vec2 pixels{Screen::kReferenceWidth, Screen::kReferenceHeight};
};

Vec2 Pixels() {
    Engine* e = Engine::Current();
    return e ? e->Service<ScreenState>().pixels : Vec2{Screen::kReferenceWidth, Screen::kReferenceHeight};
}
} // namespace

Vec2 Screen::PixelSize() {
    return Pixels();
}

void Screen::SetPixelSize(float width, float height) {
    Engine* e = Engine::Current();
    // Written as negated comparisons so that NaN is refused too; sizes below 1 would break the
    // divisions.
    if (!e || !(width >= 1) || !(height >= 1)) return;
    e->Service<ScreenState>().pixels = {width, height};
}

float Screen::Aspect() {
    Vec2 p = Pixels();
    return p.x / p.y;
}

float Screen::ScaleFactor() {
    Vec2 p = Pixels();
    float logW = std::log2(p.x / kReferenceWidth);
    float logH = std::log2(p.y / kReferenceHeight);
    // At 2560 x 720, logW is 1 and logH 0, so the scale is 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * kMatchWidthOrHeight);
}

Vec2 Screen::CanvasSize() {
    return Pixels() / ScaleFactor();
}

Vec2 Screen::WindowPixelToCanvas(float px, float py) {
    Vec2 p = Pixels();
    float s = ScaleFactor();
    return {px / s, (p.y - py) / s};
}

Vec2 Screen::CanvasToViewport(Vec2 c) {
    Vec2 size = CanvasSize();
    return {c.x / size.x, c.y / size.y};
}

} // namespace cv
