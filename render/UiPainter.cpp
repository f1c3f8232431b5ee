/*
 * Turns shapes given in a rect's own pixels into ImGui draw-list calls. Points go through
 * Frame::L, which applies the frame's origin and two unit axes, while radii and line widths pass
 * unmapped because unit axes keep lengths. Rounded rects use ImGui's own rect calls on upright
 * frames and otherwise build an outline in the draw list's path, which the next fill or stroke
 * uses up. Colours stay floats until Rgba packs them.
 */
#include "render/UiPainter.h"

#include <algorithm>
#include <cmath>

namespace cv::render {
namespace {
ImVec2 Minus(ImVec2 a, ImVec2 b) {
    return {a.x - b.x, a.y - b.y};
}
float Len(ImVec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// Radius 20 gives 12 + 8 = 20 sides. Small dots keep at least 10, and the cap of 64 is reached
// near radius 94.
int Segments(float r) {
    return std::clamp(int(r * 0.6f) + 8, 10, 64);
}
} // namespace

Frame Frame::FromCorners(ImVec2 bl, ImVec2 tl, ImVec2 br) {
    Frame f;
    f.origin = bl;
    ImVec2 x = Minus(br, bl), y = Minus(tl, bl);
    f.w = Len(x), f.h = Len(y);
    // A collapsed side has no direction to normalise, so its axis falls back to the upright one
    // instead of dividing by zero.
    f.ex = f.w > 1e-6f ? ImVec2{x.x / f.w, x.y / f.w} : ImVec2{1, 0};
    f.ey = f.h > 1e-6f ? ImVec2{y.x / f.h, y.y / f.h} : ImVec2{0, -1};
    return f;
}

// Corners (10, 20) and (110, 60) give origin (10, 60), w 100, h 40 and ey (0, -1), since up the
// rect is towards smaller screen y.
Frame Frame::Rect(ImVec2 min, ImVec2 max) {
    return FromCorners({min.x, max.y}, {min.x, min.y}, {max.x, max.y});
}

// The sign checks matter: a half-turned or mirrored frame also has level axes, but its L(x0, y1)
// would no longer be the top-left corner that the rect calls rely on.
bool Frame::AxisAligned() const {
    return std::fabs(ex.y) < 1e-3f && std::fabs(ey.x) < 1e-3f && ex.x > 0 && ey.y < 0;
}

Frame Frame::Scaled(float k) const {
    Frame f = *this;
    ImVec2 c = Centre();
    f.w = w * k, f.h = h * k;
    // Steps back from the fixed centre by half the new size along both axes. With w 100 and k 1.2,
    // the left edge moves out by 10 pixels.
    f.origin = {c.x - (ex.x * f.w + ey.x * f.h) * 0.5f, c.y - (ex.y * f.w + ey.y * f.h) * 0.5f};
    return f;
}

Frame Frame::Sub(float x0, float y0, float x1, float y1) const {
    Frame f = *this;
    // The corners may lie outside the rect: negative x0 and y0 grow the frame, as a margin does.
    f.origin = L(x0, y0);
    f.w = x1 - x0, f.h = y1 - y0;
    return f;
}

Frame Frame::Rotated(float deg) const {
    Frame f = *this;
    float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // Screen y points down, so a counter-clockwise turn on screen uses -a in these coordinates.
    auto turn = [&](ImVec2 v) { return ImVec2{v.x * c + v.y * s, -v.x * s + v.y * c}; };
    // At 90 degrees ex (1, 0) becomes (0, -1), pointing up the screen. The origin is then rebuilt
    // from the old centre, or the rect would swing about its corner.
    f.ex = turn(ex), f.ey = turn(ey);
    ImVec2 centre = Centre();
    f.origin = {centre.x - (f.ex.x * w + f.ey.x * h) * 0.5f, centre.y - (f.ex.y * w + f.ey.y * h) * 0.5f};
    return f;
}

// On a turned frame any of the four corners can be the extreme one, so all are compared.
ImVec2 Frame::BoundsMin() const {
    ImVec2 a = L(0, 0), b = L(w, 0), c = L(0, h), d = L(w, h);
    return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y})};
}

ImVec2 Frame::BoundsMax() const {
    ImVec2 a = L(0, 0), b = L(w, 0), c = L(0, h), d = L(w, h);
    return {std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y})};
}

ImU32 Rgba(const Color& c, float alphaScale) {
    return Rgba(c.r, c.g, c.b, c.a * alphaScale);
}

ImU32 Rgba(float r, float g, float b, float a) {
    // Clamping comes first so that a value above 1 cannot spill into the next channel's bits.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto q = [](float v) { return ImU32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(r) | (q(g) << 8) | (q(b) << 16) | (q(a) << 24);
}

// t is not clamped here, so values outside 0 to 1 overshoot; Shade caps its own.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Shade(const Color& c, float k) {
    // k 1.2 mixes in 20 percent white, and 2 or more is fully white. Alpha is kept on both
    // branches.
    if (k >= 1) return Mix(c, {1, 1, 1, c.a}, std::min(1.0f, k - 1));
    return {c.r * k, c.g * k, c.b * k, c.a};
}

float Luma(const Color& c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

// Leaves the outline in the draw list's path for the caller to fill or stroke at once. Callers
// reject empty rects first, which keeps the clamp's upper bound from going negative.
void UiPainter::Path(const Frame& f, float x0, float y0, float x1, float y1, float radius) {
    float r = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) * 0.5f);
    dl_->PathClear();
    if (r < 0.5f) {
        for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}})
            dl_->PathLineTo(f.L(p.x, p.y));
        return;
    }
    // Radius 20 gives 7 + 3 = 10 steps, so 11 points per corner.
    int seg = std::clamp(int(r * 0.35f) + 3, 3, 16);
    auto corner = [&](float cx, float cy, float fromDeg) {
        for (int i = 0; i <= seg; ++i) {
            float a = (fromDeg + 90.0f * float(i) / float(seg)) * kDeg2Rad;
            dl_->PathLineTo(f.L(cx + std::cos(a) * r, cy + std::sin(a) * r));
        }
    };
    // Bottom right, top right, top left, bottom left: each arc ends where a straight edge leads to
    // the next, so no edge points are needed.
    corner(x1 - r, y0 + r, 270);
    corner(x1 - r, y1 - r, 0);
    corner(x0 + r, y1 - r, 90);
    corner(x0 + r, y0 + r, 180);
}

void UiPainter::RoundRect(const Frame& f, float x0, float y0, float x1, float y1, float radius, ImU32 col) {
    if (x1 <= x0 || y1 <= y0) return;
    if (f.AxisAligned()) {
        // Local y runs up, so the top-left corner ImGui expects first is at y1, not y0.
        ImVec2 a = f.L(x0, y1), b = f.L(x1, y0);
        dl_->AddRectFilled(a, b, col, std::min(radius, std::min(x1 - x0, y1 - y0) * 0.5f));
        return;
    }
    Path(f, x0, y0, x1, y1, radius);
    dl_->PathFillConvex(col);
}

void UiPainter::RoundRectLine(const Frame& f, float x0, float y0, float x1, float y1, float radius, ImU32 col,
                              float thickness) {
    if (x1 <= x0 || y1 <= y0) return;
    if (f.AxisAligned()) {
        dl_->AddRect(f.L(x0, y1), f.L(x1, y0), col, std::min(radius, std::min(x1 - x0, y1 - y0) * 0.5f), 0,
                     thickness);
        return;
    }
    Path(f, x0, y0, x1, y1, radius);
    dl_->PathStroke(col, ImDrawFlags_Closed, thickness);
}

void UiPainter::Circle(const Frame& f, float x, float y, float r, ImU32 col, int segments) {
    if (r <= 0) return;
    dl_->AddCircleFilled(f.L(x, y), r, col, segments > 0 ? segments : Segments(r));
}

void UiPainter::Ring(const Frame& f, float x, float y, float r, ImU32 col, float thickness, int segments) {
    if (r <= 0) return;
    dl_->AddCircle(f.L(x, y), r, col, segments > 0 ? segments : Segments(r), thickness);
}

void UiPainter::Arc(const Frame& f, float x, float y, float r, float fromDeg, float toDeg, ImU32 col,
                    float thickness) {
    // About one step per 6 degrees: a 90 degree arc has 15. The absolute value allows sweeps that
    // run backwards.
    int n = std::max(4, int(std::fabs(toDeg - fromDeg) / 6.0f));
    dl_->PathClear();
    for (int i = 0; i <= n; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * float(i) / float(n)) * kDeg2Rad;
        dl_->PathLineTo(f.L(x + std::cos(a) * r, y + std::sin(a) * r));
    }
    dl_->PathStroke(col, 0, thickness);
}

void UiPainter::Pie(const Frame& f, float x, float y, float r, float fromDeg, float toDeg, ImU32 col) {
    // Convex pieces of at most 90 degrees each.
    float span = toDeg - fromDeg;
    // A span of 200 degrees makes three pieces of about 67, each a fan from the centre. Splitting
    // is needed because a wedge beyond 180 is not convex, which the fill requires.
    int pieces = std::max(1, int(std::ceil(std::fabs(span) / 90.0f)));
    for (int k = 0; k < pieces; ++k) {
        float a0 = fromDeg + span * float(k) / float(pieces),
              a1 = fromDeg + span * float(k + 1) / float(pieces);
        int n = std::max(3, int(std::fabs(a1 - a0) / 5.0f));
        dl_->PathClear();
        dl_->PathLineTo(f.L(x, y));
        for (int i = 0; i <= n; ++i) {
            float a = (a0 + (a1 - a0) * float(i) / float(n)) * kDeg2Rad;
            dl_->PathLineTo(f.L(x + std::cos(a) * r, y + std::sin(a) * r));
        }
        dl_->PathFillConvex(col);
    }
}

void UiPainter::Poly(const Frame& f, const std::vector<Vec2>& pts, ImU32 col) {
    std::vector<ImVec2> v;
    v.reserve(pts.size());
    for (Vec2 p : pts)
        v.push_back(f.L(p.x, p.y));
    dl_->AddConvexPolyFilled(v.data(), int(v.size()), col);
}

void UiPainter::Line(const Frame& f, const std::vector<Vec2>& pts, ImU32 col, float thickness, bool closed) {
    std::vector<ImVec2> v;
    v.reserve(pts.size());
    for (Vec2 p : pts)
        v.push_back(f.L(p.x, p.y));
    dl_->AddPolyline(v.data(), int(v.size()), col, closed ? ImDrawFlags_Closed : 0, thickness);
}

void UiPainter::Gradient(const Frame& f, ImU32 top, ImU32 bottom) {
    // ImGui takes the colours clockwise from the top left, hence both tops before both bottoms.
    dl_->AddRectFilledMultiColor(f.BoundsMin(), f.BoundsMax(), top, top, bottom, bottom);
}

} // namespace cv::render
