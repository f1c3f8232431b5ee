#pragma once
// 2D drawing on Dear ImGui's draw list, in the coordinates the UI is laid out in. A Frame is one element's
// rect as laid out on screen (turned and scaled with its transform): painting happens in the rect's own
// pixels, x to the right and y up from its bottom-left corner, so a sprite looks the same wherever it sits.
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/core/Math.h"
#include "engine/ui/Color.h"

namespace cv::render {

// Reference pixels (origin bottom left) to drawable pixels (origin top left).
struct UiSpace {
    float scale = 1;
    float height = 720;
    ImVec2 ToPx(Vec2 p) const { return {p.x * scale, height - p.y * scale}; }
};

struct Frame {
    ImVec2 origin; // bottom-left corner, drawable pixels
    ImVec2 ex;     // unit vector along the rect's x
    ImVec2 ey;     // unit vector along the rect's y (up the rect)
    float w = 0, h = 0;

    static Frame FromCorners(ImVec2 bl, ImVec2 tl, ImVec2 br);
    static Frame Rect(ImVec2 min, ImVec2 max); // axis-aligned, min top-left
    ImVec2 L(float x, float y) const {
        return {origin.x + ex.x * x + ey.x * y, origin.y + ex.y * x + ey.y * y};
    }
    ImVec2 U(float u, float v) const { return L(u * w, v * h); }
    ImVec2 Centre() const { return U(0.5f, 0.5f); }
    float Min() const { return w < h ? w : h; }
    bool AxisAligned() const;
    // The same rect scaled about its centre.
    Frame Scaled(float k) const;
    // A sub-rect in local pixels.
    Frame Sub(float x0, float y0, float x1, float y1) const;
    // Turned about its centre, degrees counter-clockwise.
    Frame Rotated(float deg) const;
    ImVec2 BoundsMin() const;
    ImVec2 BoundsMax() const;
};

ImU32 Rgba(const Color& c, float alphaScale = 1);
ImU32 Rgba(float r, float g, float b, float a = 1);
Color Mix(const Color& a, const Color& b, float t);
Color Shade(const Color& c, float k); // k > 1 lighter, < 1 darker
float Luma(const Color& c);

class UiPainter {
  public:
    explicit UiPainter(ImDrawList* list) : dl_(list) {}
    ImDrawList* List() const { return dl_; }

    void RoundRect(const Frame& f, float x0, float y0, float x1, float y1, float radius, ImU32 col);
    void RoundRectLine(const Frame& f, float x0, float y0, float x1, float y1, float radius, ImU32 col,
                       float thickness);
    void FillAll(const Frame& f, float radius, ImU32 col) { RoundRect(f, 0, 0, f.w, f.h, radius, col); }
    void Circle(const Frame& f, float x, float y, float r, ImU32 col, int segments = 0);
    void Ring(const Frame& f, float x, float y, float r, ImU32 col, float thickness, int segments = 0);
    void Arc(const Frame& f, float x, float y, float r, float fromDeg, float toDeg, ImU32 col,
             float thickness);
    void Pie(const Frame& f, float x, float y, float r, float fromDeg, float toDeg, ImU32 col);
    // Convex polygon / open or closed line through local points.
    void Poly(const Frame& f, const std::vector<Vec2>& pts, ImU32 col);
    void Line(const Frame& f, const std::vector<Vec2>& pts, ImU32 col, float thickness, bool closed = false);
    void Segment(const Frame& f, Vec2 a, Vec2 b, ImU32 col, float thickness) {
        Line(f, {a, b}, col, thickness);
    }
    // A vertical gradient over the whole rect (axis-aligned frames only).
    void Gradient(const Frame& f, ImU32 top, ImU32 bottom);

  private:
    void Path(const Frame& f, float x0, float y0, float x1, float y1, float radius);
    ImDrawList* dl_;
};

} // namespace cv::render
