#pragma once
// Focus for a player without a pointer: arrow keys or a pad's D-pad move a focus between the controls a
// finger could press now, and one key presses the focused one.
//  - Reachable is what a tap reaches: an interactable button or slider, shown, with its centre on screen and
//    front-most there. A dialog's backdrop thus takes everything beneath it out of reach, and a screen's
//    own buttons are all that is left to choose from.
//  - The focus starts on the first reachable control in reading order (top row first, then left to right)
//    and stays where it is while that control can be reached; once it cannot (its screen closed or covered)
//    it goes to the first one again.
//  - A move goes to the nearest reachable control whose centre lies beyond the focused one's edge that way,
//    weighing a sideways offset twice as much as distance along the way; with none the focus stays. Left and
//    right on a slider change its value instead.
// The window maps keys and pad buttons here and says when the focus is in use; the renderer draws it then.
#include <cstdint>
#include <vector>

namespace cv {

class GameObject;

class FocusNavigator {
  public:
    enum class Direction { Up, Down, Left, Right };
    static constexpr float kSliderStep = 0.1f;

    // The running engine's focus, created on first use.
    static FocusNavigator& Current();
    static FocusNavigator* Find();

    // Reachable controls, in reading order.
    static std::vector<GameObject*> Reachable();
    static bool IsReachable(const GameObject* go);

    // The focused control, checked against the UI as it stands now (see above); null when none is
    // reachable.
    GameObject* Focused();
    // The last focused control, unchecked: for drawing after Focused() ran this frame.
    const GameObject* FocusedNow() const { return focused_; }
    // Focuses a control; null or an unreachable one leaves the focus as it was. Returns whether it took.
    bool Focus(GameObject* go);
    void Move(Direction d);
    // Presses the focused control as a finger tap does (a button clicks when the tap lifts, in two frames).
    // A slider is not pressed. Returns whether something was pressed.
    bool Press();

    // Whether the player is steering by focus now (the window decides; the renderer draws it only then).
    void SetShown(bool shown) { shown_ = shown; }
    bool Shown() const { return shown_; }

  private:
    void Keep(GameObject* go);
    // With its serial: after a scene change a new control may live at the freed one's address.
    GameObject* focused_ = nullptr;
    uint64_t focusedSerial_ = 0;
    bool shown_ = false;
};

} // namespace cv
