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
} // namespace

Vec2 UiSize(const GameObject& go) {
    if (Canvas::IsRootCanvas(go)) return Screen::CanvasSize();
    if (auto* rt = go.GetComponent<RectTransform>()) return rt->Size();
    GameObject* p = go.Parent();
    return p ? UiSize(*p) : Screen::CanvasSize();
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

Vec2 RectTransform::Size() const {
    GameObject* p = gameObject() ? gameObject()->Parent() : nullptr;
    Vec2 parent = p ? UiSize(*p) : Screen::CanvasSize();
    return Mul(parent, anchorMax - anchorMin) + sizeDelta;
}

UiRect RectTransform::LocalRect() const {
    Vec2 size = Size();
    Vec2 lo = Mul(pivot, size) * -1.0f;
    return {lo, lo + size};
}

Vec2 RectTransform::AnchorReference() const {
    GameObject* p = gameObject() ? gameObject()->Parent() : nullptr;
    Vec2 parentSize = p ? UiSize(*p) : Screen::CanvasSize();
    Vec2 parentPivot = p ? UiPivot(*p) : Vec2{0.5f, 0.5f};
    Vec2 parentMin = Mul(parentPivot, parentSize) * -1.0f;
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
    sizeDelta = (minInset + maxInset) * -1.0f;
    SetAnchoredPosition((minInset - maxInset) * 0.5f);
}

void RectTransform::Apply() {
    if (!gameObject()) return;
    AdoptMovedTransform();
    Vec2 ref = AnchorReference();
    Vec3 local = transform().LocalPosition();
    Vec3 want{ref.x + anchored_.x, ref.y + anchored_.y, local.z};
    if (!(want == local)) transform().SetLocalPosition(want);
    lastLocal_ = want;
    lastReference_ = ref;
    applied_ = true;
}

} // namespace cv
