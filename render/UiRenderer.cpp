/*
 * Paints the UI by walking every root canvas depth-first, an element before its children. Draw
 * first stores the city, the time and the focused element in members, which the walk then reads,
 * so Walk and Graphic depend on Draw having set them. Each element's frame is worked out afresh
 * from its own screen corners, then Graphic hands it to the image, text and minimap painters as
 * its components ask.
 */
#include "render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kits/minimap/Minimap.h"

namespace cv::render {

Frame UiRenderer::FrameOf(const GameObject& go, const UiSpace& space) {
    auto c = UiScreenCorners(go); // bottom left, top left, top right, bottom right
    // Three corners fix the rect, so the top right one is left out. ToPx flips y before the axes
    // are derived.
    return Frame::FromCorners(space.ToPx(c[0]), space.ToPx(c[1]), space.ToPx(c[3]));
}

void UiRenderer::Draw(UiPainter& p, const CityLayout* city, float time) {
    city_ = city;
    time_ = time;
    FocusNavigator* focus = FocusNavigator::Find();
    // Looked up again on each Draw; null when focus is not shown, so no element matches and no
    // ring is drawn.
    focused_ = focus && focus->Shown() ? focus->FocusedNow() : nullptr;
    UiSpace space{Screen::ScaleFactor(), Screen::PixelSize().y};
    for (Canvas* c : Canvas::Roots())
        if (c->gameObject()) Walk(p, *c->gameObject(), space);
}

void UiRenderer::Walk(UiPainter& p, const GameObject& go, const UiSpace& space) {
    // Returning here drops the whole subtree, not just this element.
    if (!go.ActiveInHierarchy()) return;
    Frame f = FrameOf(go, space);
    // Scales between 0.93 and 1.07. The changed frame serves this element's graphic and focus
    // ring, while children take theirs from FrameOf and do not inherit the bounce.
    if (auto* anim = go.GetComponent<Animator>(); anim && anim->GetBool("IconsChanged"))
        f = f.Scaled(1.0f + 0.07f * std::sin(time_ * 11.0f));
    Graphic(p, go, f);
    for (int i = 0; i < go.ChildCount(); ++i)
        Walk(p, *go.Child(i), space);
    if (&go == focused_) FocusRing(p, f);
}

void UiRenderer::FocusRing(UiPainter& p, const Frame& f) {
    // Over the control and its caption, under whatever is drawn later. White, unlike the gold marks of a
    // chosen option, and breathing so it catches the eye.
    float s = Screen::ScaleFactor();
    // The glow moves between 0.7 and 1. At scale 1 the pad makes a 100 pixel wide control's ring
    // 114 wide.
    float pad = 7 * s, glow = 0.85f + 0.15f * std::sin(time_ * 5.0f);
    Frame ring = f.Sub(-pad, -pad, f.w + pad, f.h + pad);
    float radius = std::min(18 * s, ring.Min() * 0.5f);
    // The dark line is twice as wide as the white one drawn over it, leaving an edge on both sides
    // that shows on light backgrounds.
    p.RoundRectLine(ring, 0, 0, ring.w, ring.h, radius, Rgba(0, 0, 0, 0.6f), 10 * s);
    p.RoundRectLine(ring, 0, 0, ring.w, ring.h, radius, Rgba(1, 1, 1, glow), 5 * s);
}

void UiRenderer::Graphic(UiPainter& p, const GameObject& go, const Frame& f) {
    EventSystem* events = EventSystem::Find();
    if (auto* img = go.GetComponent<Image>(); img && img->IsActiveAndEnabled()) {
        std::string sprite = img->sprite;
        SpriteLook look;
        look.tint = img->color;
        look.time = time_;
        // Only direct children count, and the search ends at the first active one with text.
        for (int i = 0; i < go.ChildCount() && !look.captioned; ++i)
            if (auto* t = go.Child(i)->GetComponent<Text>();
                t && go.Child(i)->ActiveSelf() && !t->text.empty())
                look.captioned = true;
        if (auto* b = go.GetComponent<Button>()) {
            sprite = b->CurrentSprite();
            // The pressed look is for buttons without a pressed picture of their own; with one,
            // CurrentSprite already supplies what to show.
            look.pressed = b->IsPressed() && b->pressedSprite.empty();
            look.disabled = !b->interactable;
        } else if (events && events->IsPressing(&go)) {
            look.pressed = true;
        }
        // Images of other types count as full. At zero the image is skipped, but the text and
        // minimap below are still drawn.
        float fill = img->type == ImageType::Filled ? img->FillAmount() : 1.0f;
        if (fill > 0) {
            auto paint = [&](const Frame& fr) {
                if (sprite.empty())
                    p.FillAll(fr, 0, Rgba(look.pressed ? Shade(look.tint, 0.8f) : look.tint));
                else
                    sprites_.Paint(p, fr, sprite, look);
            };
            if (fill >= 1.0f) {
                paint(f);
            } else if (img->fillMethod == FillMethod::Radial360) {
                // From the bottom, clockwise unless told otherwise.
                float start = -90.0f, span = 360.0f * fill * (img->fillClockwise ? -1.0f : 1.0f);
                // A clockwise quarter runs from -90 to -180, the bottom-left part. A partial
                // radial fill is flat tint, without the sprite.
                p.Pie(f, f.w * 0.5f, f.h * 0.5f, f.Min() * 0.5f, start, start + span, Rgba(look.tint));
            } else {
                bool horizontal = img->fillMethod == FillMethod::Horizontal;
                bool fromEnd = img->fillOrigin == 1;
                // With width 200 and fill 0.25, len is 50: the part is 0 to 50, or 150 to 200 when
                // filling from the end.
                float len = (horizontal ? f.w : f.h) * fill;
                Frame part = horizontal ? (fromEnd ? f.Sub(f.w - len, 0, f.w, f.h) : f.Sub(0, 0, len, f.h))
                                        : (fromEnd ? f.Sub(0, f.h - len, f.w, f.h) : f.Sub(0, 0, f.w, len));
                if (f.AxisAligned()) {
                    // Cut the whole picture, as a filled image does, rather than squeezing it.
                    p.List()->PushClipRect(part.BoundsMin(), part.BoundsMax(), true);
                    paint(f);
                    p.List()->PopClipRect();
                } else {
                    paint(part);
                }
            }
        }
    }
    if (auto* t = go.GetComponent<Text>(); t && t->IsActiveAndEnabled() && !t->text.empty()) {
        // Font size 30 at screen scale 2 under a transform scale of 0.5 gives 30. The absolute
        // value keeps mirrored text positive, and a zero scale counts as 1.
        float k = std::fabs(go.transform().LossyScale().y);
        float size = float(t->fontSize) * Screen::ScaleFactor() * (k > 0 ? k : 1);
        text_.Draw(p, f, t->text, size, Rgba(t->color), t->alignment);
    }
    if (auto* m = go.GetComponent<Minimap>(); m && m->IsActiveAndEnabled())
        minimap_.Draw(p, f, *m, city_, time_);
}

} // namespace cv::render
