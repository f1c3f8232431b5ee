/*
 * Keeps one process-wide list of enabled markers. OnEnable adds a marker, while OnDisable and the
 * destructor remove it through Unlist; hiding changes only a flag and leaves the list alone.
 */
#include "kits/minimap/MinimapMarker.h"

#include <algorithm>

#include "engine/core/Registry.h"

namespace cv {

namespace {
std::vector<MinimapMarker*>& List() {
    static std::vector<MinimapMarker*> list;
    return list;
}
} // namespace

MinimapMarker::~MinimapMarker() {
    // Covers a marker destroyed while still listed, which would leave a dangling pointer in the
    // list.
    Unlist();
}

const std::vector<MinimapMarker*>& MinimapMarker::Active() {
    return List();
}

void MinimapMarker::OnEnable() {
    if (listed_) return;
    List().push_back(this);
    listed_ = true;
}

void MinimapMarker::OnDisable() {
    Unlist();
}

void MinimapMarker::Unlist() {
    // The flag makes a second call harmless, so OnDisable followed by destruction removes the
    // marker once.
    if (!listed_) return;
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    listed_ = false;
}

CV_REGISTER_CLASS(MinimapMarker) {
    r.Field("icon", &MinimapMarker::icon);
    r.Field("colour", &MinimapMarker::colour);
    r.Property<bool>(
        "visible", [](MinimapMarker& m) { return m.Visible(); },
        [](MinimapMarker& m, bool v) { v ? m.Show() : m.Hide(); });
    r.Getter("shown", [](MinimapMarker& m) { return m.Shown(); });
    r.Op("Hide", &MinimapMarker::Hide);
    r.Op("Show", &MinimapMarker::Show);
}

} // namespace cv
