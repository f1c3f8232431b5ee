/*
 * Draws the ad state held by the simulated network and answers where its close control and banners
 * are. Layout is worked out in reference pixels with y growing upwards, and Draw alone turns it
 * into screen pixels through UiSpace. Drawing and hit testing share the same close point, so the
 * control is pressed where it is seen. Nothing is stored here besides the text painter: the ad
 * state is passed in or read from the network instance on each call.
 */
#include "render/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/input/Screen.h"
#include "kits/adnetwork/AdNetwork.h"

namespace cv::render {
namespace {
constexpr float kCloseSize = 84; // reference pixels
constexpr float kCloseMargin = 24;

std::string KindTitle(kits::AdKind k) {
    switch (k) {
    case kits::AdKind::Interstitial:
        return "INTERSTITIAL";
    case kits::AdKind::Rewarded:
        return "REWARDED VIDEO";
    case kits::AdKind::RewardedInterstitial:
        return "REWARDED INTERSTITIAL";
    case kits::AdKind::AppOpen:
        return "APP OPEN";
    case kits::AdKind::Banner:
        return "BANNER";
    }
    // Reached only by a value that none of the cases lists.
    return "AD";
}
} // namespace

bool AdOverlay::Covering() {
    kits::AdNetwork* net = kits::AdNetwork::Instance();
    // With no network instance there is no ad, so the game counts as uncovered.
    return net && net->SimState().onScreen.has_value();
}

// The control sits in the top right corner, and half its size is taken off because this is its
// centre. On a 1920 x 1080 canvas that gives (1920 - 24 - 42, 1080 - 24 - 42) = (1854, 1014).
Vec2 AdOverlay::ClosePoint() {
    Vec2 canvas = Screen::CanvasSize();
    return {canvas.x - kCloseMargin - kCloseSize * 0.5f, canvas.y - kCloseMargin - kCloseSize * 0.5f};
}

// Tests the whole 84 x 84 square, edges included, so a press just outside the drawn circle but
// within its square still counts.
bool AdOverlay::HitsClose(Vec2 point) {
    Vec2 c = ClosePoint();
    return std::fabs(point.x - c.x) <= kCloseSize * 0.5f && std::fabs(point.y - c.y) <= kCloseSize * 0.5f;
}

void AdOverlay::Close() {
    if (kits::AdNetwork* net = kits::AdNetwork::Instance()) net->SimClose();
}

std::vector<AdOverlay::Box> AdOverlay::Banners(const kits::AdSimState& state) {
    Vec2 canvas = Screen::CanvasSize();
    std::vector<Box> out;
    for (const auto& b : state.banners) {
        if (b.state != kits::BannerState::Loaded) continue;
        // A banner without a positive width spans the canvas, and one without a positive height
        // gets 50.
        float w = b.size.IsFullWidth() || b.size.Width() <= 0 ? canvas.x : float(b.size.Width());
        float h = float(b.size.Height() > 0 ? b.size.Height() : 50);
        // Starts at top centre, and each case below changes only the axis that differs. A 320 x 50
        // banner on a 1920 x 1080 canvas starts at (800, 1030); Bottom moves y to 0 and Center
        // moves it to 515.
        float x = (canvas.x - w) * 0.5f, y = canvas.y - h;
        switch (b.position) {
        case kits::AdPosition::Top:
            break;
        case kits::AdPosition::Bottom:
            y = 0;
            break;
        case kits::AdPosition::TopLeft:
            x = 0;
            break;
        case kits::AdPosition::TopRight:
            x = canvas.x - w;
            break;
        case kits::AdPosition::BottomLeft:
            x = 0, y = 0;
            break;
        case kits::AdPosition::BottomRight:
            x = canvas.x - w, y = 0;
            break;
        case kits::AdPosition::Center:
            y = (canvas.y - h) * 0.5f;
            break;
        }
        out.push_back({{x, y}, {x + w, y + h}, b.size.Name()});
    }
    return out;
}

void AdOverlay::Draw(UiPainter& p, const kits::AdSimState& state, float time) const {
    UiSpace space{Screen::ScaleFactor(), Screen::PixelSize().y};
    Vec2 canvas = Screen::CanvasSize();
    // Frames are in screen pixels, so reference lengths such as text sizes are multiplied by this.
    float s = space.scale;
    for (const Box& b : Banners(state)) {
        float x = b.min.x, y = b.min.y, w = b.max.x - b.min.x, h = b.max.y - b.min.y;
        // The upper left corner goes in first, then the lower right; in reference space the upper
        // edge is y + h.
        Frame f = Frame::Rect(space.ToPx({x, y + h}), space.ToPx({x + w, y}));
        p.FillAll(f, 0, Rgba(0.97f, 0.97f, 0.95f, 0.96f));
        p.RoundRectLine(f, 1, 1, f.w - 1, f.h - 1, 0, Rgba(0.55f, 0.6f, 0.7f, 1), 2);
        p.RoundRect(f, 6 * s, f.h - 22 * s, 40 * s, f.h - 6 * s, 3 * s, Rgba(0.95f, 0.75f, 0.2f, 1));
        text_.Centred(p, f.L(23 * s, f.h - 14 * s), "Ad", 12 * s, Rgba(0.1f, 0.1f, 0.1f, 1), false);
        text_.Draw(p, f.Sub(44 * s, 0, f.w - 8 * s, f.h), "Test Ad  -  " + b.size + " banner", 18 * s,
                   Rgba(0.15f, 0.2f, 0.3f, 1), TextAnchor::MiddleCenter, false);
    }
    // Banners are drawn before this point, so the opaque full-screen ad hides them.
    if (!state.onScreen) return;
    const kits::OnScreenAd& ad = *state.onScreen;
    Frame full = Frame::Rect(space.ToPx({0, canvas.y}), space.ToPx({canvas.x, 0}));
    p.Gradient(full, Rgba(0.12f, 0.1f, 0.25f, 1), Rgba(0.02f, 0.02f, 0.05f, 1));
    // A slowly turning pattern so it reads as a running video.
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 0.52 radians come to 6.24, just under a full turn, so the dots form an
        // almost even ring. Both axes use the height for the radius, which keeps the ring round on
        // a wide screen.
        float a = time * 0.4f + float(i) * 0.52f;
        p.Circle(full, full.w * 0.5f + std::cos(a) * full.h * 0.32f,
                 full.h * 0.55f + std::sin(a) * full.h * 0.32f, full.h * 0.03f,
                 Rgba(0.5f, 0.4f, 0.95f, 0.35f));
    }
    text_.Centred(p, full.L(full.w * 0.5f, full.h * 0.62f), "TEST AD", 96 * s, Rgba(1, 1, 1, 1));
    text_.Centred(p, full.L(full.w * 0.5f, full.h * 0.48f), KindTitle(ad.kind), 40 * s,
                  Rgba(0.98f, 0.76f, 0.2f, 1));
    text_.Centred(p, full.L(full.w * 0.5f, full.h * 0.4f), ad.adUnitId, 20 * s, Rgba(0.75f, 0.78f, 0.85f, 1),
                  false);
    // The countdown is rounded up, so 4.2 reads as 5 and 0.3 as 1. Zero is not shown, because a
    // countdown at or below it picks the earned text.
    std::string foot = ad.rewarded
                           ? (ad.rewardEarned || ad.countdownLeft <= 0
                                  ? "Reward earned - close the ad to continue"
                                  : "Reward in " + std::to_string(int(std::ceil(ad.countdownLeft))) + " s")
                           : "Close the ad to return to the game";
    text_.Centred(p, full.L(full.w * 0.5f, full.h * 0.22f), foot, 30 * s, Rgba(1, 1, 1, 0.9f));

    Vec2 c = ClosePoint();
    Frame close = Frame::Rect(space.ToPx({c.x - kCloseSize * 0.5f, c.y + kCloseSize * 0.5f}),
                              space.ToPx({c.x + kCloseSize * 0.5f, c.y - kCloseSize * 0.5f}));
    p.Circle(close, close.w * 0.5f, close.h * 0.5f, close.Min() * 0.48f, Rgba(0, 0, 0, 0.55f));
    p.Ring(close, close.w * 0.5f, close.h * 0.5f, close.Min() * 0.48f, Rgba(1, 1, 1, 0.9f), 2.5f * s);
    // Half the extent of the cross on each axis; its arms reach about 0.25 of the side from the
    // centre, well inside the ring at 0.48.
    float r = close.Min() * 0.18f;
    p.Segment(close, {close.w * 0.5f - r, close.h * 0.5f - r}, {close.w * 0.5f + r, close.h * 0.5f + r},
              Rgba(1, 1, 1, 1), 4 * s);
    p.Segment(close, {close.w * 0.5f - r, close.h * 0.5f + r}, {close.w * 0.5f + r, close.h * 0.5f - r},
              Rgba(1, 1, 1, 1), 4 * s);
}

} // namespace cv::render
