/*
 * Stores the option the player picks on the desktop page and shows the stored choice back as
 * marks. A pick passes the row check, goes into DesktopPrefs, and ShowMarks then loads everything
 * again, so the marks show what the store holds rather than what was asked for. The one piece of
 * state kept here is the revision last shown, which Update compares with the current one to catch
 * saves made elsewhere.
 */
#include "game/frontend/DesktopSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/frontend/DesktopPrefs.h"
#include "game/mission/ObjectLinks.h"

namespace cv {

namespace {

// Switches on the mark of option `chosen` and switches off the others; a number outside the row
// leaves no option marked.
void Mark(GameObject* row, int chosen) {
    if (!row) return;
    for (int i = 0; i < row->ChildCount(); ++i)
        if (GameObject* mark = row->Child(i)->Child(0)) mark->SetActive(i == chosen);
}

// Positions run from 0 to ChildCount() - 1: in a row of three, 2 passes while 3 is logged and
// refused. A null row refuses every number, so nothing is stored for it.
bool InRow(GameObject* row, int num, const char* what) {
    if (row && num >= 0 && num < row->ChildCount()) return true;
    Log::Errorf("Desktop settings: no {} option {}", what, num);
    return false;
}

} // namespace

void DesktopSettings::Start() {
    ShowMarks();
}

void DesktopSettings::Update() {
    // The window's own full-screen key stores the choice too: the marks follow it.
    if (DesktopPrefs::Revision() != shownRevision_) ShowMarks();
}

void DesktopSettings::ShowMarks() {
    // The revision is taken before the values: a save that falls between the two reads then costs
    // one more redraw instead of being missed.
    shownRevision_ = DesktopPrefs::Revision();
    const DesktopPrefs p = DesktopPrefs::Load();
    Mark(DisplayBtn, p.fullScreen ? 1 : 0);
    Mark(QualityBtn, int(p.quality));
    Mark(FpsBtn, p.showFps ? 1 : 0);
}

void DesktopSettings::OpenDesktop() {
    Show(SettingsScreen, false);
    Show(DesktopScreen, true);
    ShowMarks();
}

void DesktopSettings::BackToSettings() {
    Show(DesktopScreen, false);
    Show(SettingsScreen, true);
}

void DesktopSettings::OpenControls() {
    Show(DesktopScreen, false);
    Show(ControlsScreen, true);
}

void DesktopSettings::CloseControls() {
    Show(ControlsScreen, false);
    Show(DesktopScreen, true);
}

void DesktopSettings::SetDisplay(int num) {
    if (!InRow(DisplayBtn, num, "display")) return;
    DesktopPrefs::SaveFullScreen(num == 1);
    ShowMarks();
}

void DesktopSettings::SetQuality(int num) {
    if (!InRow(QualityBtn, num, "quality")) return;
    // The position is cast straight to the enum, so the options must stand in the order Auto, Low,
    // High.
    DesktopPrefs::SaveQuality(DesktopPrefs::Quality(num));
    ShowMarks();
}

void DesktopSettings::SetFps(int num) {
    if (!InRow(FpsBtn, num, "frames-a-second")) return;
    DesktopPrefs::SaveShowFps(num == 1);
    ShowMarks();
}

CV_REGISTER_CLASS(DesktopSettings) {
    r.Field("SettingsScreen", &DesktopSettings::SettingsScreen);
    r.Field("DesktopScreen", &DesktopSettings::DesktopScreen);
    r.Field("ControlsScreen", &DesktopSettings::ControlsScreen);
    r.Field("DisplayBtn", &DesktopSettings::DisplayBtn);
    r.Field("QualityBtn", &DesktopSettings::QualityBtn);
    r.Field("FpsBtn", &DesktopSettings::FpsBtn);
    r.Op("OpenDesktop", &DesktopSettings::OpenDesktop);
    r.Op("BackToSettings", &DesktopSettings::BackToSettings);
    r.Op("OpenControls", &DesktopSettings::OpenControls);
    r.Op("CloseControls", &DesktopSettings::CloseControls);
    r.Op("SetDisplay", &DesktopSettings::SetDisplay);
    r.Op("SetQuality", &DesktopSettings::SetQuality);
    r.Op("SetFps", &DesktopSettings::SetFps);
}

} // namespace cv
