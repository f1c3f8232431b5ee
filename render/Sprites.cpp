/*
 * Draws the interface's pictures out of simple shapes, choosing each one by name. Paint is the way
 * in: it settles the pressed state and the tint, then tests the name step by step and either draws
 * the picture itself or hands over to a helper, with Unknown as the last resort. Shapes are placed
 * in the frame's own units, from the lower left corner with y up, and later shapes cover earlier
 * ones. The methods keep no state between calls, so movement comes from the time that is passed
 * in.
 */
#include "render/Sprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace cv::render {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kGold{0.98f, 0.76f, 0.2f, 1};
const Color kInk{0.08f, 0.1f, 0.15f, 1};

// The length test must come first, since the subtraction would wrap round for a string shorter
// than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives a scattered but repeatable value from 0 to 1. The same pair gives the same result, which
// lets Backdrop place its stars, buildings and windows anew on each draw without storing them.
float Hash(float a, float b) {
    float h = std::sin(a * 12.9898f + b * 78.233f) * 43758.5453f;
    return h - std::floor(h);
}

// Glyph points are given in a unit box (-0.5..0.5, y up) scaled by `s` around (cx, cy).
struct G {
    float cx, cy, s;
    // With a centre of (50, 50) and s at 100, the point (-0.26, -0.36) lands on (24, 14).
    Vec2 operator()(float x, float y) const { return {cx + x * s, cy + y * s}; }
};

// What a button's glyph is, by its picture name.
const std::map<std::string, std::string>& ButtonGlyphs() {
    // Built once, on first use. The keys have no "_pressed" ending because Paint strips it before
    // the lookup. Each value must be a name that Glyph knows: Paint ignores Glyph's result for
    // buttons, so a wrong value would leave a button bare without any error.
    static const std::map<std::string, std::string> m{
        {"btn_play", "play"},
        {"btn_pause", "pause"},
        {"btn_close", "close"},
        {"btn_home", "home"},
        {"btn_retry", "retry"},
        {"btn_next", "next"},
        {"btn_back", "back"},
        {"btn_ok", "check"},
        {"btn_star", "star"},
        {"btn_rate", "star"},
        {"btn_settings", "cog"},
        {"btn_more_games", "grid"},
        {"btn_more_apps", "apps"},
        {"btn_exit", "power"},
        {"btn_video", "video"},
        {"btn_shift", "swap"},
        {"btn_camera", "camera"},
        {"btn_fire", "target"},
        {"btn_zoom", "zoom"},
        {"btn_handbrake", "handbrake"},
        {"btn_handbrake_on", "handbrake"},
        {"btn_up", "up"},
        {"btn_down", "down"},
        {"btn_left", "left"},
        {"btn_right", "right"},
    };
    return m;
}

// These names may be drawn as a see-through disc, but Paint also asks for a nearly white tint.
// "btn_handbrake_on" is left out, so it gets the ordinary button look in its own tint.
bool IsTouchControl(const std::string& name) {
    return name == "btn_up" || name == "btn_down" || name == "btn_left" || name == "btn_right" ||
           name == "btn_zoom" || name == "btn_handbrake";
}

} // namespace

// Stacks a dark disc set lower by the lip, the body, a pale sheen moved upward and a lighter ring.
// A press leaves out the dark disc, darkens the body and moves the other parts down together, so
// the button seems to sink. For a frame of 100 by 100, r is 50, the lip 3.5 and the shift 2.1.
void Sprites::RoundButton(UiPainter& p, const Frame& f, const Color& base, bool pressed) const {
    float r = f.Min() * 0.5f;
    float cx = f.w * 0.5f, cy = f.h * 0.5f;
    float lip = r * 0.07f;
    Color body = pressed ? Shade(base, 0.82f) : base;
    if (!pressed) p.Circle(f, cx, cy - lip, r * 0.98f, Rgba(Shade(base, 0.55f)));
    p.Circle(f, cx, cy - (pressed ? lip * 0.6f : 0), r * 0.96f, Rgba(body));
    p.Circle(f, cx, cy + r * 0.22f - (pressed ? lip * 0.6f : 0), r * 0.7f,
             Rgba(1, 1, 1, pressed ? 0.06f : 0.14f));
    p.Ring(f, cx, cy - (pressed ? lip * 0.6f : 0), r * 0.96f, Rgba(Shade(base, 1.35f), 0.9f),
           std::max(1.5f, r * 0.05f));
}

// The unpressed body starts one lip above the frame's bottom, and the dark copy drawn first shows
// below it as an edge. At a height of 50 the lip is 3 and a press moves the body down by 2.1,
// which leaves its lower edge at 0.9, still inside the frame.
void Sprites::SlabButton(UiPainter& p, const Frame& f, const Color& base, bool pressed) const {
    // The cap takes over above a height of about 73, so tall slabs do not get ever rounder
    // corners.
    float rad = std::min(f.h * 0.3f, 22.0f);
    float lip = std::max(2.0f, f.h * 0.06f);
    Color body = pressed ? Shade(base, 0.82f) : base;
    float dy = pressed ? lip * 0.7f : 0;
    if (!pressed) p.RoundRect(f, 0, -lip * 0.2f, f.w, f.h - lip, rad, Rgba(Shade(base, 0.55f)));
    p.RoundRect(f, 0, lip - dy, f.w, f.h - dy, rad, Rgba(body));
    p.RoundRect(f, f.w * 0.04f, f.h * 0.55f - dy, f.w * 0.96f, f.h * 0.93f - dy, rad * 0.8f,
                Rgba(1, 1, 1, pressed ? 0.05f : 0.13f));
    p.RoundRectLine(f, 0, lip - dy, f.w, f.h - dy, rad, Rgba(Shade(base, 1.3f), 0.8f),
                    std::max(1.0f, f.h * 0.025f));
}

// The disc stays in place when pressed and shows it by opacity alone: the fill goes from 0.42 to
// 0.62 and the ring from 0.6 to 0.95, so what lies behind shines through either way.
void Sprites::TouchDisc(UiPainter& p, const Frame& f, bool pressed) const {
    float r = f.Min() * 0.48f;
    p.Circle(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(0.05f, 0.07f, 0.12f, pressed ? 0.62f : 0.42f));
    p.Ring(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(1, 1, 1, pressed ? 0.95f : 0.6f), std::max(2.0f, r * 0.06f));
}

// Draws the named glyph around (cx, cy) at size s and returns true, or draws nothing and returns
// false for a name it does not know. Outlines that are not convex are put together from convex
// parts. Details laid on top, such as the door of "home", use fixed translucent black, so they
// darken whatever col is given.
bool Sprites::Glyph(UiPainter& p, const Frame& f, const std::string& glyph, float cx, float cy, float s,
                    ImU32 col) const {
    G g{cx, cy, s};
    // The floor takes over below a size of about 14 and keeps the strokes of small glyphs visible.
    float t = std::max(1.5f, s * 0.11f); // stroke width
    if (glyph == "play") {
        p.Poly(f, {g(-0.26f, -0.36f), g(0.38f, 0), g(-0.26f, 0.36f)}, col);
    } else if (glyph == "pause") {
        p.RoundRect(f, cx - s * 0.28f, cy - s * 0.34f, cx - s * 0.07f, cy + s * 0.34f, s * 0.04f, col);
        p.RoundRect(f, cx + s * 0.07f, cy - s * 0.34f, cx + s * 0.28f, cy + s * 0.34f, s * 0.04f, col);
    } else if (glyph == "close") {
        p.Segment(f, g(-0.28f, -0.28f), g(0.28f, 0.28f), col, t * 1.4f);
        p.Segment(f, g(-0.28f, 0.28f), g(0.28f, -0.28f), col, t * 1.4f);
    } else if (glyph == "home") {
        p.Poly(f, {g(-0.4f, 0.02f), g(0, 0.4f), g(0.4f, 0.02f)}, col);
        p.RoundRect(f, cx - s * 0.28f, cy - s * 0.36f, cx + s * 0.28f, cy + s * 0.05f, 0, col);
        p.RoundRect(f, cx - s * 0.08f, cy - s * 0.36f, cx + s * 0.08f, cy - s * 0.1f, 0,
                    Rgba(0, 0, 0, 0.35f));
    } else if (glyph == "retry") {
        // Angles are in degrees, counterclockwise from the right. The sweep leaves a gap of 80
        // degrees there for the arrowhead.
        p.Arc(f, cx, cy, s * 0.3f, 60, 340, col, t * 1.2f);
        // Must stay equal to the arc's start angle, and tip must use the arc's radius, or the
        // arrowhead comes loose from the line. Around (0, 0) with s at 100 the tip is about (15,
        // 26).
        float a = 60 * kDeg2Rad;
        Vec2 tip{cx + std::cos(a) * s * 0.3f, cy + std::sin(a) * s * 0.3f};
        p.Poly(f,
               {{tip.x - s * 0.2f, tip.y + s * 0.02f},
                {tip.x + s * 0.1f, tip.y + s * 0.16f},
                {tip.x + s * 0.04f, tip.y - s * 0.2f}},
               col);
    } else if (glyph == "next") {
        p.Poly(f, {g(-0.36f, -0.3f), g(0.0f, 0), g(-0.36f, 0.3f)}, col);
        p.Poly(f, {g(0.0f, -0.3f), g(0.36f, 0), g(0.0f, 0.3f)}, col);
    } else if (glyph == "back" || glyph == "left") {
        p.Poly(f, {g(0.28f, -0.34f), g(0.28f, 0.34f), g(-0.34f, 0)}, col);
    } else if (glyph == "right") {
        p.Poly(f, {g(-0.28f, -0.34f), g(0.34f, 0), g(-0.28f, 0.34f)}, col);
    } else if (glyph == "up") {
        p.Poly(f, {g(-0.34f, -0.28f), g(0.34f, -0.28f), g(0, 0.34f)}, col);
    } else if (glyph == "down") {
        p.Poly(f, {g(-0.34f, 0.28f), g(0, -0.34f), g(0.34f, 0.28f)}, col);
    } else if (glyph == "check") {
        p.Line(f, {g(-0.3f, 0.0f), g(-0.08f, -0.24f), g(0.32f, 0.26f)}, col, t * 1.5f);
    } else if (glyph == "star") {
        std::vector<Vec2> pts;
        // Ten points, 36 degrees apart, begin at the top. Even ones are the outer tips at 0.42 of
        // s and odd ones the inner corners at 0.18, and the two loops below rely on that order.
        for (int i = 0; i < 10; ++i) {
            float a = (90.0f + float(i) * 36.0f) * kDeg2Rad;
            float r = (i % 2 == 0 ? 0.42f : 0.18f) * s;
            pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
        }
        // A star is not convex: fill it as five triangles around a centre pentagon.
        std::vector<Vec2> inner;
        for (int i = 1; i < 10; i += 2)
            inner.push_back(pts[size_t(i)]);
        p.Poly(f, inner, col);
        // Each spike joins a tip to the inner corners on both sides of it. The modulo serves the
        // top spike, which uses points 9, 0 and 1; the last one uses 7, 8 and 9, so i + 1 stays in
        // range.
        for (int i = 0; i < 10; i += 2)
            p.Poly(f, {pts[size_t((i + 9) % 10)], pts[size_t(i)], pts[size_t(i + 1)]}, col);
    } else if (glyph == "cog") {
        int teeth = 8;
        for (int i = 0; i < teeth; ++i) {
            // The step is 45 degrees. The bar reaches 0.42 of s from the centre and the hub drawn
            // over it reaches 0.3, so just the ends stick out as teeth.
            float a = float(i) / float(teeth) * 360.0f;
            Frame tf = f.Sub(cx - s * 0.08f, cy - s * 0.42f, cx + s * 0.08f, cy + s * 0.42f).Rotated(a);
            p.RoundRect(tf, 0, 0, tf.w, tf.h, s * 0.03f, col);
        }
        p.Circle(f, cx, cy, s * 0.3f, col);
        p.Circle(f, cx, cy, s * 0.12f, Rgba(0, 0, 0, 0.45f));
    } else if (glyph == "grid") {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // Cells of 0.3 on a step of 0.38 leave a gap of 0.08. The block runs from -0.34 to
                // 0.34 of s, which keeps it centred; a new cell size or step needs a new start as
                // well.
                float x0 = cx - s * 0.34f + float(i) * s * 0.38f, y0 = cy - s * 0.34f + float(j) * s * 0.38f;
                p.RoundRect(f, x0, y0, x0 + s * 0.3f, y0 + s * 0.3f, s * 0.07f, col);
            }
    } else if (glyph == "apps") {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.Circle(f, cx + float(i - 1) * s * 0.28f, cy + float(j - 1) * s * 0.28f, s * 0.09f, col);
    } else if (glyph == "power") {
        // Ending at 420 and not at 60 makes the arc go the long way round, through 300 degrees,
        // and leaves the gap at the top where the upright stroke stands.
        p.Arc(f, cx, cy - s * 0.03f, s * 0.3f, 120, 420, col, t * 1.2f);
        p.Segment(f, g(0, 0.02f), g(0, 0.4f), col, t * 1.2f);
    } else if (glyph == "video") {
        p.RoundRect(f, cx - s * 0.4f, cy - s * 0.24f, cx + s * 0.14f, cy + s * 0.24f, s * 0.06f, col);
        p.Poly(f, {g(0.14f, 0), g(0.42f, 0.2f), g(0.42f, -0.2f)}, col);
    } else if (glyph == "swap") {
        p.Segment(f, g(-0.34f, 0.14f), g(0.22f, 0.14f), col, t * 1.2f);
        p.Poly(f, {g(0.18f, 0.3f), g(0.42f, 0.14f), g(0.18f, -0.02f)}, col);
        p.Segment(f, g(0.34f, -0.16f), g(-0.22f, -0.16f), col, t * 1.2f);
        p.Poly(f, {g(-0.18f, 0.0f), g(-0.42f, -0.16f), g(-0.18f, -0.32f)}, col);
    } else if (glyph == "camera") {
        p.RoundRect(f, cx - s * 0.4f, cy - s * 0.26f, cx + s * 0.4f, cy + s * 0.22f, s * 0.08f, col);
        p.RoundRect(f, cx - s * 0.16f, cy + s * 0.18f, cx + s * 0.12f, cy + s * 0.32f, s * 0.03f, col);
        p.Circle(f, cx, cy - s * 0.02f, s * 0.17f, Rgba(0, 0, 0, 0.5f));
        p.Circle(f, cx, cy - s * 0.02f, s * 0.1f, col);
    } else if (glyph == "target") {
        p.Ring(f, cx, cy, s * 0.32f, col, t);
        p.Circle(f, cx, cy, s * 0.08f, col);
        for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
            p.Segment(f, {cx + d.x * s * 0.2f, cy + d.y * s * 0.2f},
                      {cx + d.x * s * 0.46f, cy + d.y * s * 0.46f}, col, t);
    } else if (glyph == "zoom") {
        p.Ring(f, cx - s * 0.06f, cy + s * 0.06f, s * 0.24f, col, t * 1.2f);
        // The handle starts on the ring. From the lens centre at (-0.06, 0.06) to (0.11, -0.11) is
        // 0.17 times the square root of 2, about 0.24, which is the ring's radius; move or resize
        // one and the other must follow.
        p.Segment(f, g(0.11f, -0.11f), g(0.36f, -0.36f), col, t * 1.8f);
        p.Segment(f, g(-0.18f, 0.06f), g(0.06f, 0.06f), col, t);
        p.Segment(f, g(-0.06f, -0.06f), g(-0.06f, 0.18f), col, t);
    } else if (glyph == "handbrake") {
        p.Ring(f, cx, cy, s * 0.26f, col, t);
        // Centred gets a point already passed through f.L, while the shape calls take the frame
        // and plain local numbers.
        text_.Centred(p, f.L(cx, cy), "P", s * 0.36f, col, false);
        p.Arc(f, cx, cy, s * 0.4f, 130, 230, col, t);
        // The negative start lets this arc cross zero degrees, making it the mirror image of the
        // one from 130 to 230.
        p.Arc(f, cx, cy, s * 0.4f, -50, 50, col, t);
    } else if (glyph == "lock") {
        p.Arc(f, cx, cy + s * 0.08f, s * 0.2f, 0, 180, col, t * 1.3f);
        // Drawn after the shackle so that it covers the arc's ends: they stop at 0.08 of s and the
        // body reaches up to 0.1.
        p.RoundRect(f, cx - s * 0.3f, cy - s * 0.36f, cx + s * 0.3f, cy + s * 0.1f, s * 0.07f, col);
        p.Circle(f, cx, cy - s * 0.1f, s * 0.06f, Rgba(0, 0, 0, 0.5f));
    } else if (glyph == "heart") {
        p.Circle(f, cx - s * 0.17f, cy + s * 0.1f, s * 0.2f, col);
        p.Circle(f, cx + s * 0.17f, cy + s * 0.1f, s * 0.2f, col);
        // The triangle's upper corners at 0.36 nearly meet the circles' outer reach of 0.37, so
        // the three shapes read as one outline.
        p.Poly(f, {g(-0.36f, 0.04f), g(0.36f, 0.04f), g(0, -0.38f)}, col);
    } else if (glyph == "cash") {
        p.Circle(f, cx, cy, s * 0.42f, col);
        p.Ring(f, cx, cy, s * 0.34f, Rgba(0, 0, 0, 0.25f), t * 0.6f);
        text_.Centred(p, f.L(cx, cy), "$", s * 0.6f, Rgba(0.35f, 0.22f, 0.02f, 1), false);
    } else {
        return false;
    }
    return true;
}

// Takes no angle, so any turn has to come with the frame. The tint enters the rim with a weight of
// just 0.08; the other parts have fixed colours.
void Sprites::Wheel(UiPainter& p, const Frame& f, const Color& tint) const {
    float r = f.Min() * 0.47f;
    float cx = f.w * 0.5f, cy = f.h * 0.5f;
    Color rim = Mix({0.16f, 0.17f, 0.2f, 1}, tint, 0.08f);
    p.Circle(f, cx, cy, r, Rgba(0, 0, 0, 0.25f));
    p.Ring(f, cx, cy, r * 0.86f, Rgba(rim), r * 0.2f, 48);
    p.Ring(f, cx, cy, r * 0.95f, Rgba(0.3f, 0.32f, 0.36f, 1), r * 0.03f, 48);
    // Grip marks at ten and two.
    p.Arc(f, cx, cy, r * 0.86f, 135, 165, Rgba(0.05f, 0.05f, 0.06f, 1), r * 0.22f);
    p.Arc(f, cx, cy, r * 0.86f, 15, 45, Rgba(0.05f, 0.05f, 0.06f, 1), r * 0.22f);
    // Three spokes and a hub; the top mark shows how far it is turned.
    for (float a : {180.0f, 0.0f, 270.0f}) {
        // The angles point left, right and straight down, since y grows upward. The top is left
        // without a spoke, and the red mark stands there.
        float rad = a * kDeg2Rad;
        p.Segment(f, {cx, cy}, {cx + std::cos(rad) * r * 0.78f, cy + std::sin(rad) * r * 0.78f},
                  Rgba(0.25f, 0.26f, 0.3f, 1), r * 0.16f);
    }
    p.Circle(f, cx, cy, r * 0.28f, Rgba(0.22f, 0.23f, 0.27f, 1));
    p.Circle(f, cx, cy, r * 0.18f, Rgba(kGold));
    p.RoundRect(f, cx - r * 0.06f, cy + r * 0.72f, cx + r * 0.06f, cy + r * 1.0f, r * 0.03f,
                Rgba(0.9f, 0.2f, 0.2f, 1));
}

// A press insets all four sides by a twentieth of the width, so a frame of 100 by 160 becomes 90
// by 150. Everything below is measured from the smaller frame g and shrinks with it.
void Sprites::Pedal(UiPainter& p, const Frame& f, bool gas, bool pressed) const {
    float inset = pressed ? f.w * 0.05f : 0;
    Frame g = f.Sub(inset, inset, f.w - inset, f.h - inset);
    float rad = g.w * 0.18f;
    p.RoundRect(g, 0, -3, g.w, g.h - 3, rad, Rgba(0, 0, 0, 0.35f));
    p.RoundRect(g, 0, 0, g.w, g.h, rad,
                Rgba(pressed ? 0.5f : 0.62f, pressed ? 0.52f : 0.64f, pressed ? 0.56f : 0.68f, 1));
    p.RoundRect(g, g.w * 0.08f, g.h * 0.06f, g.w * 0.92f, g.h * 0.94f, rad * 0.7f,
                Rgba(0.36f, 0.38f, 0.42f, 1));
    int ribs = gas ? 7 : 5;
    for (int i = 0; i < ribs; ++i) {
        // Dividing by ribs - 1 puts the first rib at 0.16 and the last at 0.84 of the height; the
        // brake's five stand at 0.16, 0.33, 0.5, 0.67 and 0.84. It needs at least two ribs.
        float y = g.h * (0.16f + 0.68f * float(i) / float(ribs - 1));
        p.RoundRect(g, g.w * 0.18f, y - g.h * 0.02f, g.w * 0.82f, y + g.h * 0.02f, g.h * 0.02f,
                    Rgba(0.2f, 0.21f, 0.24f, 1));
    }
    Color mark = gas ? Color{0.25f, 0.85f, 0.4f, 1} : Color{0.95f, 0.3f, 0.25f, 1};
    p.RoundRect(g, g.w * 0.3f, g.h * 0.88f, g.w * 0.7f, g.h * 0.92f, 2, Rgba(mark));
}

// Draws a rounded tile with a small white picture and a caption. The kind is what follows "icon_"
// in the sprite's name. A kind missing from the table still gets a tile, grey blue with the
// caption GAME and the plain vehicle shape, so a new entry needs its own branch below only when
// its picture should differ.
void Sprites::AppIcon(UiPainter& p, const Frame& f, const std::string& kind, bool pressed) const {
    struct Look {
        Color bg;
        const char* caption;
    };
    static const std::map<std::string, Look> looks{
        {"truck", {{0.9f, 0.45f, 0.15f, 1}, "TRUCK"}},    {"bus", {{0.95f, 0.75f, 0.15f, 1}, "BUS"}},
        {"taxi", {{0.98f, 0.85f, 0.1f, 1}, "TAXI"}},      {"firetruck", {{0.85f, 0.15f, 0.15f, 1}, "FIRE"}},
        {"parking", {{0.2f, 0.45f, 0.9f, 1}, "PARKING"}}, {"police", {{0.15f, 0.25f, 0.6f, 1}, "POLICE"}},
        {"ship", {{0.1f, 0.55f, 0.7f, 1}, "CARGO"}},      {"towtruck", {{0.45f, 0.45f, 0.5f, 1}, "TOW"}},
    };
    auto it = looks.find(kind);
    Look look = it != looks.end() ? it->second : Look{{0.4f, 0.5f, 0.6f, 1}, "GAME"};
    Frame g = pressed ? f.Scaled(0.94f) : f;
    float rad = g.Min() * 0.2f;
    p.RoundRect(g, 0, -4, g.w, g.h - 4, rad, Rgba(0, 0, 0, 0.35f));
    p.RoundRect(g, 0, 0, g.w, g.h, rad, Rgba(look.bg));
    p.RoundRect(g, 0, g.h * 0.5f, g.w, g.h, rad, Rgba(1, 1, 1, 0.12f));
    // Pictures are laid out across in units of s from the left edge, which centres them when the
    // tile is no wider than it is high.
    float s = g.Min();
    // A little vehicle: body, cabin, wheels.
    float by = g.h * 0.5f;
    ImU32 ink = Rgba(1, 1, 1, 1);
    if (kind == "ship") {
        p.Poly(g,
               {{s * 0.12f, by}, {s * 0.88f, by}, {s * 0.76f, by - s * 0.14f}, {s * 0.22f, by - s * 0.14f}},
               ink);
        for (int i = 0; i < 3; ++i)
            p.RoundRect(g, s * (0.24f + 0.17f * float(i)), by, s * (0.38f + 0.17f * float(i)), by + s * 0.12f,
                        2, Rgba(Shade(look.bg, 0.6f)));
    } else if (kind == "parking") {
        p.RoundRect(g, s * 0.28f, by - s * 0.2f, s * 0.72f, by + s * 0.26f, s * 0.06f, ink);
        text_.Centred(p, g.L(s * 0.5f, by + s * 0.03f), "P", s * 0.36f, Rgba(look.bg), false);
    } else {
        bool bus = kind == "bus";
        float len = bus ? 0.76f : 0.7f;
        // Centres the body: with s at 100 a bus runs from 12 to 88 and the others from 15 to 85.
        float x0 = s * (0.5f - len * 0.5f), x1 = s * (0.5f + len * 0.5f);
        p.RoundRect(g, x0, by - s * 0.1f, x1, by + s * 0.08f, s * 0.04f, ink);
        if (bus)
            p.RoundRect(g, x0, by + s * 0.06f, x1, by + s * 0.22f, s * 0.04f, ink);
        else
            p.RoundRect(g, x0 + s * 0.12f, by + s * 0.06f, x1 - s * 0.2f, by + s * 0.2f, s * 0.04f, ink);
        if (kind == "firetruck" || kind == "towtruck")
            p.Segment(g, {x0 + s * 0.1f, by + s * 0.24f}, {x1 - s * 0.02f, by + s * 0.34f}, ink, s * 0.04f);
        if (kind == "police" || kind == "taxi")
            p.RoundRect(g, s * 0.44f, by + s * 0.2f, s * 0.56f, by + s * 0.26f, 2,
                        kind == "police" ? Rgba(0.3f, 0.6f, 1, 1) : Rgba(0.1f, 0.1f, 0.1f, 1));
        for (float k : {0.28f, 0.72f}) {
            // The wheels follow the body's length. With s at 100 they stand at about 33 and 67, or
            // 32 and 68 under the longer bus.
            p.Circle(g, s * (0.5f + (k - 0.5f) * len * 1.1f), by - s * 0.11f, s * 0.07f,
                     Rgba(0.1f, 0.1f, 0.12f, 1));
            p.Circle(g, s * (0.5f + (k - 0.5f) * len * 1.1f), by - s * 0.11f, s * 0.03f,
                     Rgba(0.8f, 0.8f, 0.8f, 1));
        }
    }
    // The caption's strip ends at 0.3 of the height, just below the wheels, whose lowest point in
    // a square tile is 0.5 - 0.11 - 0.07 = 0.32.
    Frame cap = g.Sub(0, g.h * 0.06f, g.w, g.h * 0.3f);
    text_.Draw(p, cap, look.caption, s * 0.15f, Rgba(1, 1, 1, 1), TextAnchor::MiddleCenter);
}

// Paints from far to near, so the order of the blocks matters: stars and moon must come before the
// buildings that hide them, and the street goes last. For a given name and frame size the scene
// stays the same, and time changes just the twinkling and the street's dashes.
void Sprites::Backdrop(UiPainter& p, const Frame& f, const std::string& name, float time) const {
    // Painted dusk over a skyline: the sky by the screen, two rows of buildings, a lit street.
    Color top{0.05f, 0.07f, 0.18f, 1}, glow{0.55f, 0.3f, 0.45f, 1};
    // The comma joins both assignments into the one statement that the if governs.
    if (name == "startup_background") top = {0.04f, 0.09f, 0.2f, 1}, glow = {0.95f, 0.55f, 0.3f, 1};
    if (name == "level_background" || name == "loading_background")
        top = {0.03f, 0.05f, 0.12f, 1}, glow = {0.2f, 0.35f, 0.6f, 1};
    float horizon = f.h * 0.34f;
    Frame sky = f.Sub(0, horizon, f.w, f.h);
    p.Gradient(sky, Rgba(top), Rgba(glow));
    p.Gradient(f.Sub(0, 0, f.w, horizon), Rgba(Shade(glow, 0.5f)), Rgba(0.03f, 0.03f, 0.05f, 1));
    for (int i = 0; i < 60; ++i) {
        // Stars keep to the upper 65 percent of the sky. In a frame 100 high the horizon is at 34
        // and the lowest star can be at about 57.
        float x = Hash(float(i), 1.0f) * f.w,
              y = horizon + (0.35f + 0.65f * Hash(float(i), 2.0f)) * (f.h - horizon);
        // Runs between 0 and 1, which gives an opacity from 0.25 to 0.65. Adding i shifts each
        // star's phase so that they do not blink together.
        float tw = 0.5f + 0.5f * std::sin(time * 2.0f + float(i));
        p.Circle(f, x, y, 1.0f + Hash(float(i), 3.0f) * 1.3f, Rgba(1, 1, 1, 0.25f + 0.4f * tw), 6);
    }
    p.Circle(f, f.w * 0.78f, horizon + f.h * 0.36f, f.h * 0.07f, Rgba(1.0f, 0.95f, 0.8f, 0.9f));
    p.Circle(f, f.w * 0.78f, horizon + f.h * 0.36f, f.h * 0.12f, Rgba(1.0f, 0.9f, 0.7f, 0.08f));
    for (int layer = 0; layer < 2; ++layer) {
        // Starts left of the frame so that the first building is cut by the edge.
        float x = -10;
        Color c = layer == 0 ? Shade(glow, 0.35f) : Color{0.06f, 0.06f, 0.1f, 1};
        int i = 0;
        while (x < f.w) {
            // Width and height take different second arguments to Hash, and these differ by layer
            // too, so neither row repeats the other's outline.
            float bw = f.w * (0.04f + 0.05f * Hash(float(i), float(layer) + 5.0f));
            float bh = f.h * (layer == 0 ? 0.12f + 0.22f * Hash(float(i), 7.0f)
                                         : 0.08f + 0.16f * Hash(float(i), 9.0f));
            float base = horizon - (layer == 0 ? 0 : f.h * 0.03f);
            p.RoundRect(f, x, base, x + bw, base + bh, 0, Rgba(c));
            if (layer == 1) {
                // Windows sit on a grid of 12 by 14 units. The margin of 8 keeps each 5 by 7 pane
                // inside its building. Whether one is lit depends on its position through Hash, so
                // lights do not flicker between draws, though resizing the frame picks new ones.
                for (float wy = base + bh * 0.12f; wy < base + bh - 8; wy += 14)
                    for (float wx = x + 5; wx < x + bw - 8; wx += 12)
                        if (Hash(wx, wy) > 0.55f)
                            p.RoundRect(f, wx, wy, wx + 5, wy + 7, 0, Rgba(1.0f, 0.85f, 0.45f, 0.75f));
            }
            x += bw + (layer == 0 ? 0 : 4.0f);
            ++i;
        }
    }
    // The street with its dashes, moving slowly as if driving.
    float road = horizon * 0.55f;
    p.RoundRect(f, 0, road - f.h * 0.04f, f.w, road + f.h * 0.04f, 0, Rgba(0.09f, 0.09f, 0.11f, 1));
    // The dashes repeat every 80 units, so wrapping the shift at 80 cannot be seen. At time 2 the
    // shift is 120 - 80 = 40, and the first dash runs from -40 to 0.
    float shift = std::fmod(time * 60.0f, 80.0f);
    for (float x = -shift; x < f.w; x += 80)
        p.RoundRect(f, x, road - 2, x + 40, road + 2, 1, Rgba(0.95f, 0.8f, 0.3f, 0.8f));
}

// Draws a tinted box with the name spelled out, so an unrecognised picture can be noticed and read
// on screen. The part up to the first underscore is dropped: "btn_fuel_low" becomes "FUEL LOW",
// while a name without an underscore is shown whole.
void Sprites::Unknown(UiPainter& p, const Frame& f, const std::string& name, const Color& tint) const {
    p.FillAll(f, std::min(f.Min() * 0.2f, 16.0f), Rgba(tint));
    std::string caption;
    size_t cut = name.find('_');
    std::string word = cut == std::string::npos ? name : name.substr(cut + 1);
    // The cast is needed because toupper is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (char c : word)
        caption += c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    // Dark letters on light boxes and white ones on dark boxes keep the caption readable at any
    // tint.
    ImU32 ink = Luma(tint) > 0.6f ? Rgba(kInk) : Rgba(kWhite);
    text_.Draw(p, f.Scaled(0.9f), caption, std::min(f.h * 0.3f, 28.0f), ink, TextAnchor::MiddleCenter, false);
}

// The first rule that matches draws the picture and returns, so order counts. Names ending in
// "_background" and names starting with "icon_" are taken first and cannot reach the exact names
// further down. The button table comes near the end, and a name that matches nothing goes to
// Unknown.
void Sprites::Paint(UiPainter& p, const Frame& f, const std::string& rawName, const SpriteLook& look) const {
    std::string name = rawName;
    bool pressed = look.pressed;
    // The ending has 8 characters, and the comma keeps both changes under the if.
    // "btn_play_pressed" becomes "btn_play" with pressed set, the same as passing "btn_play" with
    // look.pressed.
    if (EndsWith(name, "_pressed")) name.resize(name.size() - 8), pressed = true;
    // The grey carries the tint's own alpha, so disabling a faded sprite does not change its
    // opacity.
    Color tint = look.disabled ? Mix(look.tint, {0.45f, 0.45f, 0.48f, look.tint.a}, 0.7f) : look.tint;
    // Also protects Backdrop: at a width of 0 its far buildings would have no width, x would stay
    // at -10 and the loop would not end.
    if (f.w < 1 || f.h < 1) return;

    if (EndsWith(name, "_background")) return Backdrop(p, f, name, look.time);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    if (name.rfind("icon_", 0) == 0) {
        std::string kind = name.substr(5);
        // The cast drops Glyph's bool, since a void function cannot return a value.
        if (kind == "cash") return void(Glyph(p, f, "cash", f.w * 0.5f, f.h * 0.5f, f.Min(), Rgba(tint)));
        if (kind == "heart") return void(Glyph(p, f, "heart", f.w * 0.5f, f.h * 0.5f, f.Min(), Rgba(tint)));
        if (kind == "video") return void(Glyph(p, f, "video", f.w * 0.5f, f.h * 0.5f, f.Min(), Rgba(tint)));
        return AppIcon(p, f, kind, pressed);
    }
    if (name == "wheel") return Wheel(p, f, tint);
    if (name == "pedal_gas" || name == "pedal_brake") return Pedal(p, f, name == "pedal_gas", pressed);
    if (name == "panel_round" || name == "panel_rounded") {
        float rad = std::min(f.Min() * 0.25f, 26.0f);
        // Shadow and sheen are scaled by the tint's alpha, so they fade along with a fading panel.
        p.RoundRect(f, 0, -5, f.w, f.h - 3, rad, Rgba(0, 0, 0, 0.3f * tint.a));
        p.FillAll(f, rad, Rgba(tint));
        p.RoundRect(f, 0, f.h * 0.5f, f.w, f.h, rad, Rgba(1, 1, 1, 0.05f * tint.a));
        p.RoundRectLine(f, 1, 1, f.w - 1, f.h - 1, rad, Rgba(Shade(tint, 1.45f), 0.8f), 2.0f);
        return;
    }
    if (name == "minimap_frame") {
        p.FillAll(f, 18, Rgba(tint));
        p.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, 16, Rgba(kGold, 0.85f), 3.0f);
        return;
    }
    if (name == "bar_track" || name == "bar_frame") {
        // Half the height as radius gives fully round ends.
        float rad = f.h * 0.5f;
        p.FillAll(f, rad, Rgba(tint));
        p.RoundRectLine(f, 1, 1, f.w - 1, f.h - 1, rad, Rgba(1, 1, 1, 0.25f), 2.0f);
        return;
    }
    if (name == "bar_fill" || name == "loading_fill") {
        float rad = f.h * 0.5f;
        p.FillAll(f, rad, Rgba(tint));
        p.RoundRect(f, f.h * 0.2f, f.h * 0.55f, f.w - f.h * 0.2f, f.h * 0.85f, rad * 0.5f,
                    Rgba(1, 1, 1, 0.3f));
        // The stripes repeat every 40 units and start up to one step left of the frame, so neither
        // the wrap nor the left edge shows a jump. At time 1 the first x is 20 - 40 = -20.
        if (name == "loading_fill")
            for (float x = std::fmod(look.time * 60.0f, 40.0f) - 40; x < f.w; x += 40)
                p.Poly(f, {{x, 0}, {x + 16, 0}, {x + 16 + f.h, f.h}, {x + f.h, f.h}}, Rgba(1, 1, 1, 0.12f));
        return;
    }
    if (name == "slider_track") {
        // The control's rect is generous for fingers; the bar itself is a slim groove along its middle.
        float h = std::max(8.0f, f.h * 0.28f), y0 = (f.h - h) * 0.5f;
        p.RoundRect(f, 0, y0, f.w, y0 + h, h * 0.5f, Rgba(tint));
        p.RoundRectLine(f, 0, y0, f.w, y0 + h, h * 0.5f, Rgba(1, 1, 1, 0.22f), 1.5f);
        return;
    }
    if (name == "slider_fill") {
        // The fill takes half of its own frame's height where the track takes 0.28 of its own.
        // Equal thickness therefore needs a lower frame for the fill: heights of 22.4 and 40 both
        // give 11.2.
        float h = std::max(6.0f, f.h * 0.5f), y0 = (f.h - h) * 0.5f;
        p.RoundRect(f, 0, y0, f.w, y0 + h, h * 0.5f, Rgba(tint));
        p.RoundRect(f, h * 0.3f, y0 + h * 0.55f, f.w - h * 0.3f, y0 + h * 0.85f, h * 0.2f,
                    Rgba(1, 1, 1, 0.3f));
        return;
    }
    if (name == "slider_handle") {
        float r = std::min(f.w, f.h) * 0.5f;
        p.Circle(f, f.w * 0.5f, f.h * 0.5f - 3, r, Rgba(0, 0, 0, 0.35f));
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(pressed ? Shade(tint, 0.85f) : tint));
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, r * 0.45f, Rgba(kGold));
        return;
    }
    if (name == "btn_plain") return SlabButton(p, f, tint, pressed);
    if (name == "level_button") {
        float rad = f.Min() * 0.16f;
        Frame g = pressed ? f.Scaled(0.95f) : f;
        p.RoundRect(g, 0, -5, g.w, g.h - 5, rad, Rgba(0, 0, 0, 0.35f));
        p.FillAll(g, rad, Rgba(tint));
        p.RoundRect(g, 0, g.h * 0.45f, g.w, g.h, rad, Rgba(1, 1, 1, 0.1f));
        p.RoundRectLine(g, 2, 2, g.w - 2, g.h - 2, rad, Rgba(kGold, 0.7f), 3.0f);
        // The three stars are fixed decoration at 0.32, 0.5 and 0.68 of the width; they do not
        // depend on any score.
        for (int i = 0; i < 3; ++i)
            Glyph(p, g, "star", g.w * (0.32f + 0.18f * float(i)), g.h * 0.14f, g.Min() * 0.16f,
                  Rgba(kGold, 0.9f));
        return;
    }
    if (name == "video_offer" || name == "lock_cover") {
        float rad = f.Min() * 0.16f;
        p.FillAll(f, rad, Rgba(pressed ? Shade(tint, 0.8f) : tint));
        // Both names share the fill; the outline is what sets the offer apart.
        if (name == "video_offer") p.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, rad, Rgba(1, 1, 1, 0.6f), 3.0f);
        return;
    }
    if (name == "lock") return void(Glyph(p, f, "lock", f.w * 0.5f, f.h * 0.5f, f.Min(), Rgba(tint)));
    if (name == "mark_selected") {
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, f.Min() * 0.46f, Rgba(tint));
        Glyph(p, f, "check", f.w * 0.5f, f.h * 0.5f, f.Min() * 0.8f, Rgba(kInk));
        return;
    }
    if (name == "selected_frame") {
        // The radius follows the same formula as SlabButton's, so the frame fits a slab of equal
        // size. Change the two together.
        p.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, std::min(f.h * 0.3f, 22.0f), Rgba(tint), 5.0f);
        return;
    }
    if (name == "crosshair") {
        float s = f.Min();
        ImU32 dark = Rgba(0, 0, 0, 0.55f), ink = Rgba(tint);
        // The whole shape is drawn wide and dark first, then narrow in the tint, which leaves a
        // dark edge that keeps it visible on bright scenes. Doing both part by part would let a
        // later dark arm cut across the tinted ring.
        for (int pass = 0; pass < 2; ++pass) {
            ImU32 c = pass == 0 ? dark : ink;
            float t = pass == 0 ? 5.0f : 2.5f;
            p.Ring(f, f.w * 0.5f, f.h * 0.5f, s * 0.3f, c, t);
            for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
                p.Segment(f, {f.w * 0.5f + d.x * s * 0.14f, f.h * 0.5f + d.y * s * 0.14f},
                          {f.w * 0.5f + d.x * s * 0.48f, f.h * 0.5f + d.y * s * 0.48f}, c, t);
        }
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, 2.5f, Rgba(1, 0.25f, 0.2f, 1));
        return;
    }
    // Base and knob use fixed colours, so the tint has no effect on either.
    if (name == "joystick_base") {
        float r = f.Min() * 0.48f;
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(0.05f, 0.07f, 0.12f, 0.38f));
        p.Ring(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(1, 1, 1, 0.55f), 3.0f);
        for (const char* g : {"up", "down", "left", "right"}) {
            // Made into std::string because comparing two const char pointers would compare
            // addresses and not text. In a frame of 100 by 100, r is 48 and each arrow sits about
            // 37 from the middle.
            float dx = std::string(g) == "left" ? -1.0f : std::string(g) == "right" ? 1.0f : 0.0f;
            float dy = std::string(g) == "up" ? 1.0f : std::string(g) == "down" ? -1.0f : 0.0f;
            Glyph(p, f, g, f.w * 0.5f + dx * r * 0.78f, f.h * 0.5f + dy * r * 0.78f, r * 0.22f,
                  Rgba(1, 1, 1, 0.5f));
        }
        return;
    }
    if (name == "joystick_knob") {
        float r = f.Min() * 0.46f;
        p.Circle(f, f.w * 0.5f, f.h * 0.5f - 3, r, Rgba(0, 0, 0, 0.3f));
        p.Circle(f, f.w * 0.5f, f.h * 0.5f, r, Rgba(0.85f, 0.88f, 0.95f, 0.85f));
        p.Circle(f, f.w * 0.5f, f.h * 0.5f + r * 0.2f, r * 0.6f, Rgba(1, 1, 1, 0.35f));
        return;
    }
    if (name == "gear") {
        float rad = std::min(f.Min() * 0.2f, 20.0f);
        p.FillAll(f, rad, Rgba(tint, 0.92f));
        p.RoundRectLine(f, 2, 2, f.w - 2, f.h - 2, rad, Rgba(1, 1, 1, 0.4f), 2.5f);
        p.RoundRect(f, f.w * 0.44f, f.h * 0.12f, f.w * 0.56f, f.h * 0.22f, 3, Rgba(0, 0, 0, 0.35f));
        return;
    }
    if (name == "steer_wheel" || name == "steer_buttons" || name == "steer_arrows" || name == "steer_tilt") {
        SlabButton(p, f, tint, pressed);
        // The picture is kept to the top of the slab, leaving the lower part free. At a height of
        // 100, s is 24 and the centre is at 80, so the drawing stays between about 68 and 92.
        float s = f.h * 0.24f, cx = f.w * 0.5f, cy = f.h * 0.8f;
        ImU32 ink = Rgba(1, 1, 1, 0.9f);
        if (name == "steer_wheel") {
            p.Ring(f, cx, cy, s * 0.42f, ink, s * 0.1f);
            p.Segment(f, {cx - s * 0.4f, cy}, {cx + s * 0.4f, cy}, ink, s * 0.08f);
            p.Segment(f, {cx, cy}, {cx, cy - s * 0.4f}, ink, s * 0.08f);
        } else if (name == "steer_tilt") {
            Frame phone = f.Sub(cx - s * 0.55f, cy - s * 0.3f, cx + s * 0.55f, cy + s * 0.3f).Rotated(-18);
            p.RoundRectLine(phone, 0, 0, phone.w, phone.h, s * 0.08f, ink, s * 0.08f);
        } else {
            Glyph(p, f, "left", cx - s * 0.35f, cy, s * 0.6f, ink);
            Glyph(p, f, "right", cx + s * 0.35f, cy, s * 0.6f, ink);
        }
        return;
    }
    if (name == "coins") {
        // Each coin lies higher than the one before, overlaps it and is brighter, with shades of
        // 0.8, 0.9 and 1.0.
        for (int i = 0; i < 3; ++i)
            p.Circle(f, f.w * 0.5f, f.h * (0.3f + 0.16f * float(i)), f.Min() * 0.3f,
                     Rgba(Shade(kGold, 0.8f + 0.1f * float(i))));
        return;
    }
    auto glyph = ButtonGlyphs().find(name);
    if (glyph != ButtonGlyphs().end()) {
        // A nearly white tint selects the special looks: the translucent disc for the driving
        // controls and red for btn_fire. With a stronger colour both become ordinary buttons in
        // that tint. The tint was greyed earlier if the control is disabled, which can take it
        // below 0.9 and so out of the special look.
        bool touch = IsTouchControl(name) && Luma(tint) > 0.9f;
        bool fireControl = name == "btn_fire" && Luma(tint) > 0.9f;
        ImU32 ink = Rgba(1, 1, 1, 1);
        if (touch) {
            TouchDisc(p, f, pressed);
            Glyph(p, f, glyph->second, f.w * 0.5f, f.h * 0.5f, f.Min() * 0.5f, ink);
            return;
        }
        Color base = fireControl ? Color{0.86f, 0.2f, 0.18f, 0.92f} : tint;
        // Tested on base and not on tint, so the red fire button keeps its white glyph.
        if (Luma(base) > 0.75f) ink = Rgba(kInk);
        // The limit is strict: 160 by 100 is still round, 161 by 100 is a slab.
        bool wide = f.w > f.h * 1.6f;
        if (wide) {
            // A wide button is a slab; its glyph only when no caption takes the place.
            SlabButton(p, f, base, pressed);
            if (!look.captioned) Glyph(p, f, glyph->second, f.w * 0.5f, f.h * 0.55f, f.h * 0.5f, ink);
        } else {
            RoundButton(p, f, base, pressed);
            // Negative, so a pressed glyph moves down with its disc. At a size of 100 it drops by
            // 3 while the disc drops by 2.1.
            float lift = pressed ? -f.Min() * 0.03f : 0;
            Glyph(p, f, glyph->second, f.w * 0.5f, f.h * 0.5f + lift, f.Min() * 0.52f, ink);
        }
        return;
    }
    Unknown(p, f, name, tint);
}

} // namespace cv::render
