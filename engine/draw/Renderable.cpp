/*
 * Registers a Renderable's size, offset, glow and color by name; shape and castsShadow are not
 * registered.
 */
#include "engine/draw/Renderable.h"

#include "engine/core/Registry.h"

namespace cv {

CV_REGISTER_CLASS(Renderable) {
    r.Field("size", &Renderable::size).Field("offset", &Renderable::offset).Field("glow", &Renderable::glow);
    r.Field("color", &Renderable::color);
}

} // namespace cv
