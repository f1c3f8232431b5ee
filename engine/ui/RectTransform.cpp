/*
 * Computes where UI objects sit and how big they are, from the object tree and the anchors. Sizes
 * come from walking up to the topmost enabled canvas or the tree's top, which takes the screen's
 * size, and back down through each parent. Apply turns a parent's size and pivot into a local
 * position and remembers what it wrote; a later difference in x or y means something else moved
 * the object, and the anchored position is recomputed from that.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"

namespace cv {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Walks up once and sizes on the way back down; `canvasAtOrAbove` tells the caller whether a canvas sits on
// this object or above it (only the topmost enabled canvas takes the screen's size).
Vec2 SizeDown(const GameObject& go, Vec2 screen, bool& canvasAtOrAbove) {
    GameObject* p = go.Parent();
    bool above = false;
    // The parent is sized first, since anchors are fractions of its size; this also tells whether
    // a canvas sits higher up.
    Vec2 parentSize = p ? SizeDown(*p, screen, above) : screen;
    Canvas* canvas = go.GetComponent<Canvas>();
    canvasAtOrAbove = above || canvas;
    if (canvas && canvas->Enabled() && !above) return screen;
    if (auto* rt = go.GetComponent<RectTransform>()) return rt->SizeIn(parentSize);
    return parentSize;
}
} // namespace

Vec2 UiSize(const GameObject& go) {
    bool canvas = false;
    return SizeDown(go, Screen::CanvasSize(), canvas);
}

Vec2 UiPivot(const GameObject& go) {
    if (Canvas::IsRootCanvas(go)) return {0.5f, 0.5f};
    if (auto* rt = go.GetComponent<RectTransform>()) return rt->pivot;
    return {0.5f, 0.5f};
}

UiRect UiLocalRect(const GameObject& go) {
    Vec2 size = UiSize(go);
    Vec2 lo = Mul(UiPivot(go), size) * -1.0f;
    return {lo, lo + size};
}

bool UiContains(const GameObject& go, Vec2 point) {
    Vec3 s = go.transform().LossyScale();
    // A scale near zero has no usable inverse, so the point could not be brought into local units.
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Vec3 local = go.transform().InverseTransformPoint({point.x, point.y, 0});
    return UiLocalRect(go).Contains({local.x, local.y});
}

std::array<Vec2, 4> UiScreenCorners(const GameObject& go) {
    UiRect r = UiLocalRect(go);
    auto at = [&](float x, float y) {
        Vec3 w = go.transform().TransformPoint({x, y, 0});
        return Vec2{w.x, w.y};
    };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

Vec2 UiScreenCentre(const GameObject& go) {
    auto c = UiScreenCorners(go);
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

Vec2 RectTransform::Size() const {
    GameObject* p = gameObject() ? gameObject()->Parent() : nullptr;
    return SizeIn(p ? UiSize(*p) : Screen::CanvasSize());
}

Vec2 RectTransform::SizeIn(Vec2 parentSize) const {
    // In a parent 200 wide, anchors 0.25 and 0.75 with a sizeDelta of 20 give 200 * 0.5 + 20 =
    // 120.
    return Mul(parentSize, anchorMax - anchorMin) + sizeDelta;
}

UiRect RectTransform::LocalRect() const {
    Vec2 size = Size();
    Vec2 lo = Mul(pivot, size) * -1.0f;
    return {lo, lo + size};
}

Vec2 RectTransform::AnchorReference(Vec2 parentSize, Vec2 parentPivot) const {
    Vec2 parentMin = Mul(parentPivot, parentSize) * -1.0f;
    // With a parent 200 wide and pivoted at 0.5, its left edge is -100; anchors 0.25 to 0.75 and
    // pivot 0 give -100 + 200 * 0.25 = -50.
    return parentMin + Mul(parentSize, anchorMin + Mul(anchorMax - anchorMin, pivot));
}

void RectTransform::AdoptMovedTransform() const {
    if (!applied_ || !gameObject()) return;
    Vec3 local = transform().LocalPosition();
    if (local.x != lastLocal_.x || local.y != lastLocal_.y) {
        // Someone moved the transform since the last pass: that is the new place.
        anchored_ = Vec2{local.x, local.y} - lastReference_;
        lastLocal_ = local;
    }
}

Vec2 RectTransform::AnchoredPosition() const {
    AdoptMovedTransform();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // Takes in an outside move before the new value is stored; otherwise Apply would find that
    // move and overwrite p with it.
    AdoptMovedTransform();
    anchored_ = p;
    Apply();
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 offset) {
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    SetAnchoredPosition(offset);
}

void RectTransform::Stretch(Vec2 minInset, Vec2 maxInset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets (10, 20) and (30, 40) give a sizeDelta of (-40, -60) and an offset of (-10, -10), so
    // a centred pivot shifts towards the smaller inset.
    sizeDelta = (minInset + maxInset) * -1.0f;
    SetAnchoredPosition((minInset - maxInset) * 0.5f);
}

void RectTransform::Apply() {
    if (!gameObject()) return;
    GameObject* p = gameObject()->Parent();
    Apply(p ? UiSize(*p) : Screen::CanvasSize(), p ? UiPivot(*p) : Vec2{0.5f, 0.5f});
}

void RectTransform::Apply(Vec2 parentSize, Vec2 parentPivot) {
    if (!gameObject()) return;
    AdoptMovedTransform();
    Vec2 ref = AnchorReference(parentSize, parentPivot);
    Vec3 local = transform().LocalPosition();
    Vec3 want{ref.x + anchored_.x, ref.y + anchored_.y, local.z};
    if (!(want == local)) transform().SetLocalPosition(want);
    // These are stored together even when the transform was already in place, so the next
    // comparison uses the current reference point.
    lastLocal_ = want;
    lastReference_ = ref;
    applied_ = true;
}

void RectTransform::OnEnable() {
    // Only an object the layout has placed before: a fresh one keeps waiting for its first pass, as it
    // always did. And only under a canvas that lays out, so nothing else is moved.
    if (!applied_ || !gameObject()) return;
    Canvas* root = Canvas::RootOf(gameObject());
    if (root && root->IsActiveAndEnabled()) Apply();
}

} // namespace cv
