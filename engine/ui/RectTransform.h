#pragma once
// Rect layout of a UI object inside its parent, in reference pixels (origin bottom left, y up):
//  - anchorMin / anchorMax: fractions of the parent's rect that the object's corners follow;
//  - sizeDelta: the object's size beyond the anchors' span (its plain size when both anchors are equal);
//  - pivot: the point of its own rect (fractions) that its position refers to and that it scales and turns
//  about;
//  - anchoredPosition: the pivot's offset from the anchors' reference point.
// The layout pass (Canvas::Layout) writes the pivot's place into the object's transform, so a UI object's
// world position is its pivot in reference pixels; a script that moves the transform moves the element, and
// the next pass takes that over as the new anchored position. Scale and rotation come from the transform as
// usual. An object under a canvas without a RectTransform has its parent's size, centred on its own position.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

struct UiRect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // Fixed size at an anchor point of the parent (anchor and pivot alike), offset from it.
    void Place(Vec2 anchor, Vec2 size, Vec2 offset = {});
    // Follows the parent's rect on all sides, inset by the margins (left, bottom) and (right, top).
    void Stretch(Vec2 minInset = {}, Vec2 maxInset = {});

    // Own size, and own rect relative to the pivot, in the object's local units (before its own scale).
    Vec2 Size() const;
    UiRect LocalRect() const;
    // Size inside a parent of the given size.
    Vec2 SizeIn(Vec2 parentSize) const;
    // Writes the pivot's place into the transform's local position (the layout pass calls it).
    void Apply();
    // The same, with the parent's size and pivot already known (the layout pass walks down with them).
    void Apply(Vec2 parentSize, Vec2 parentPivot);
    // The layout pass skips hidden objects, so one shown again is placed at once, before anything reads it.
    void OnEnable() override;

  private:
    Vec2 AnchorReference(Vec2 parentSize, Vec2 parentPivot) const;
    void AdoptMovedTransform() const;

    mutable Vec2 anchored_{};
    mutable Vec3 lastLocal_{};
    mutable Vec2 lastReference_{};
    mutable bool applied_ = false;
};

// Layout queries for any object under a canvas (with or without a RectTransform).
Vec2 UiSize(const GameObject& go);
Vec2 UiPivot(const GameObject& go);
UiRect UiLocalRect(const GameObject& go);
// Whether a point in reference pixels lies on the object's rect as laid out (its scale and rotation
// included); an object scaled flat in x or y covers nothing.
bool UiContains(const GameObject& go, Vec2 point);
// The rect's corners in reference pixels: bottom left, top left, top right, bottom right.
std::array<Vec2, 4> UiScreenCorners(const GameObject& go);
// The middle of those corners: where a finger taps the object.
Vec2 UiScreenCentre(const GameObject& go);

} // namespace cv
