/*
 * Takes one snapshot of the visible UI and writes it out as a JSON document. A depth-first walk
 * from each root canvas fills the element list, so a parent comes before its children. Ad banners,
 * window notices and the keyboard's focus are gathered on their own and joined with the elements
 * at the end. Nothing is kept between calls.
 */
#include "app/window/testplay/LayoutDump.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kits/adnetwork/AdNetwork.h"
#include "render/AdOverlay.h"

namespace cv::window {

using namespace cv::render;

void WriteLayout(Engine& engine, const std::string& path, const std::vector<WindowNotice>& notices) {
    using nlohmann::json;
    Vec2 px = Screen::PixelSize();
    float scale = Screen::ScaleFactor();
    json elements = json::array();
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        // An inactive object ends the walk here, so its whole subtree is left out.
        if (!go->ActiveInHierarchy()) return;
        auto c = UiScreenCorners(*go);
        // The extremes of all four corners give an upright box whatever order they come in, so a
        // rotated or mirrored element still has its minimum first.
        float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
              x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
              y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        // The pixel rect flips y, so its top comes from y1: in a picture 720 pixels high at scale
        // 2, y from 100 to 150 becomes 420 to 520.
        json e{{"path", ObjectPath(go)},
               {"name", go->Name()},
               {"rect", {x0, y0, x1, y1}},
               {"px", {x0 * scale, px.y - y1 * scale, x1 * scale, px.y - y0 * scale}}};
        if (auto* img = go->GetComponent<Image>(); img && img->IsActiveAndEnabled()) {
            e["image"] = img->sprite;
            e["colour"] = {img->color.r, img->color.g, img->color.b, img->color.a};
        }
        if (auto* t = go->GetComponent<Text>(); t && t->IsActiveAndEnabled()) e["text"] = t->text;
        bool control = false;
        // One enabled handler is enough; a disabled one does not make the object a control.
        for (const auto& comp : go->Components())
            control |=
                dynamic_cast<const PointerHandler*>(comp.get()) != nullptr && comp->IsActiveAndEnabled();
        e["control"] = control;
        elements.push_back(std::move(e));
        for (int i = 0; i < go->ChildCount(); ++i)
            walk(go->Child(i));
    };
    for (Canvas* c : Canvas::Roots())
        if (c->gameObject()) walk(c->gameObject());
    json banners = json::array();
    if (kits::AdNetwork* net = kits::AdNetwork::Instance())
        for (const AdOverlay::Box& b : AdOverlay::Banners(net->SimState()))
            banners.push_back({{"size", b.size}, {"rect", {b.min.x, b.min.y, b.max.x, b.max.y}}});
    json drawn = json::array();
    for (const WindowNotice& n : notices)
        drawn.push_back({{"text", n.text}, {"rect", {n.min.x, n.min.y, n.max.x, n.max.y}}});
    json focus = nullptr;
    // The path is built only after the object is known to be live; otherwise focus stays null.
    if (FocusNavigator* f = FocusNavigator::Find(); f && f->Shown() && IsLiveObject(f->FocusedNow()))
        focus = ObjectPath(f->FocusedNow());
    json doc{{"scene", engine.ActiveSceneIndex()},
             {"width", px.x},
             {"height", px.y},
             {"adOnScreen", AdOverlay::Covering()},
             {"banners", std::move(banners)},
             {"focus", focus},
             {"notices", std::move(drawn)},
             {"elements", std::move(elements)}};
    // A path that cannot be opened leaves the stream failed and the write does nothing, so the
    // check after it catches that too.
    std::ofstream out(path);
    out << doc.dump(1) << "\n";
    if (!out) throw std::runtime_error("the layout could not be written to " + path);
}

} // namespace cv::window
