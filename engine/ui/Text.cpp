/*
 * Registers the label's text, size, colour and raycast flag by name; the last two are inherited
 * members, reached through accessor functions.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"

namespace cv {

CV_REGISTER_CLASS(Text) {
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Property<Color>(
        "color", [](Text& g) { return g.color; }, [](Text& g, Color c) { g.color = c; });
    r.Property<bool>(
        "raycastTarget", [](Text& g) { return g.raycastTarget; },
        [](Text& g, bool b) { g.raycastTarget = b; });
}

} // namespace cv
