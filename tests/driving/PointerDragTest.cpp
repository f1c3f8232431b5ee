/*
 * Checks that a press on a collider sends drag calls to the behaviours of its object for as long
 * as the pointer is held. The world has a camera, a box straight ahead with a UI button over part
 * of it, and counters that record the calls. Tests press at screen points, run frames and compare
 * the counts. The picker has to be installed in the scene being built, since one in an earlier
 * scene does not serve the next.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "kits/pointerdrag/PointerDragPicker.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {
namespace {

class DragCounter : public Behaviour {
  public:
    int drags = 0;
    void OnPointerDrag() override { ++drags; }
};

struct PointerDragTest : DrivingFixture {
    DragCounter* onBox = nullptr;
    DragCounter* disabled = nullptr;
    DragCounter* elsewhere = nullptr;

    // The counters cover three cases: an enabled one on the box, a disabled one on the same box,
    // and one on an object without a collider.
    void BuildWorld(bool install) {
        Build([&](Scene& s) {
            if (install) PointerDragPicker::Install(s);
            GameObject* cam = s.CreateObject("Camera");
            cam->transform().SetPosition({0, 0, -10});
            cam->AddComponent<Camera>();
            // A box straight ahead of the camera, in the middle of the screen.
            GameObject* box = s.CreateObject("Box");
            box->AddComponent<BoxCollider>(Vec3{}, Vec3{4, 4, 1});
            onBox = box->AddComponent<DragCounter>();
            disabled = box->AddComponent<DragCounter>();
            disabled->SetEnabled(false);
            elsewhere = s.CreateObject("Other")->AddComponent<DragCounter>();
            // A button over the box's left part.
            GameObject* b = Box("Button", {560, 300}, {60, 120});
            b->AddComponent<Button>();
        });
        Frames();
    }
};

TEST_F(PointerDragTest, APressOnTheColliderDragsItsObjectEveryFrameWhileHeld) {
    BuildWorld(true);
    In().PointerDown(0, 660, 360);
    Frames(); // the press itself
    EXPECT_EQ(onBox->drags, 0);
    Frames(5);
    In().PointerMove(0, 900, 600); // off the box: the press still belongs to it
    Frames(4);
    // Five frames on the box and four off it make 9; the frame of the press itself adds none.
    EXPECT_EQ(onBox->drags, 9);
    EXPECT_EQ(disabled->drags, 0);
    EXPECT_EQ(elsewhere->drags, 0);
    In().PointerUp(0);
    Frames(5);
    EXPECT_EQ(onBox->drags, 9);
}

TEST_F(PointerDragTest, PressesOnTheUiOrBesideTheColliderDragNothing) {
    BuildWorld(true);
    struct Case {
        const char* what;
        // The button spans x 560 to 620 and y 300 to 420, so (590, 360) is its middle.
        Vec2 at;
    } cases[] = {{"on the button over the box", {590, 360}}, {"beside the box", {100, 600}}};
    for (const Case& c : cases) {
        In().PointerDown(0, c.at.x, c.at.y);
        Frames(6);
        In().PointerUp(0);
        Frames();
        EXPECT_EQ(onBox->drags, 0) << c.what;
    }
}

TEST_F(PointerDragTest, ASceneWithoutThePickerDragsNothing) {
    BuildWorld(true);
    BuildWorld(false); // a later scene that does not use the hook
    In().PointerDown(0, 660, 360);
    Frames(6);
    EXPECT_EQ(onBox->drags, 0);
}

} // namespace
} // namespace cv::drivingtest
