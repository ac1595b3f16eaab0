#pragma once
// Keyboard and gamepad focus over the UI: one button at a time holds the
// focus, the keys move it and press it, the window draws it.
//
// Reachable buttons are the ones a pointer could click now: usable
// (Button::usable), with the centre of their rectangle inside the window and
// the button itself found there by the pointer's hit test, so a button hidden
// behind something drawn above it is out of reach and a dialog on top keeps
// the focus inside itself. Scroll bars and dropdowns are left to the pointer.
//
// Keys (from the World's InputState, this frame's edges):
//   Up / Down / Left / Right (gamepad d-pad, and the left stick pushed past
//   half way: "StickX" / "StickY")  move to the nearest reachable button
//   that way; nothing that way keeps the focus where it is.
//   Tab / Shift+Tab  next / previous button in reading order (top row first,
//   left to right inside a row), wrapping round.
//   Return (keypad Enter, gamepad A)  presses the focused button on the way
//   down and releases it on the way up, which clicks it when it still holds
//   the focus and is still reachable: onPress, onRelease and onClick fire as
//   they do for the mouse.
//   Escape stays the game's own back key; the focus does not use it.
// The focus is not shown until the first of those keys is pressed (mouse
// users never see it); that first press only shows it (on the button it was
// on if still reachable, else on the first in reading order) and clicks
// nothing. A mouse press on a button moves the focus there. A focused button
// that leaves reach (its panel closes) hands the focus to the first
// reachable one.
//
// The ride: while a vehicle takes the player's keys (an active
// vehicle_kit::VehicleController with canControl and useDeviceInput on)
// and the game's clock runs (time scale above 0), the arrow keys, Return and
// Space belong to the bike. Then only buttons inside a panel that carries a
// ui::NavigationScope are reachable; with none of those showing, the focus
// is hidden and no key is acted on. Paused (time scale 0), or with no bike
// under the player's control, every reachable button is.
#include <vector>

#include "engine/Object.h"
#include "ui/UiLayout.h"

namespace engine {
class InputState;
class World;
}  // namespace engine

namespace ui {

class Button;

// Whether the player's keys drive a vehicle right now (see above).
bool rideTakesKeys(engine::World& world);

struct FocusTarget {
    Button* button = nullptr;
    RectTransform::Rect rect;  // window pixels
};

// The buttons the focus can reach in a layout, in reading order.
// `rideOnly`: only those inside a NavigationScope.
std::vector<FocusTarget> focusTargets(const UiLayout& layout, bool rideOnly);

class UiFocus {
public:
    // Acts on this frame's keys; call once a frame after the input is
    // written, with the layout for the window as it is.
    void update(engine::World& world, const UiLayout& layout);
    // The mouse (or a finger) went down on this button.
    void pointerPressed(Button* b);

    Button* focused() const { return focused_.get(); }
    bool visible() const { return visible_ && focused_.get(); }
    // The focused button's rectangle to draw, when the focus is shown.
    bool shownRect(const UiLayout& layout, RectTransform::Rect& out) const;

private:
    enum class Move { None, Up, Down, Left, Right, Next, Previous };
    void move(Move m, const std::vector<FocusTarget>& targets);
    void releaseHeld(bool click, const std::vector<FocusTarget>& targets);

    engine::Ref<Button> focused_;
    engine::Ref<Button> held_;  // pressed by Return, not yet released
    bool visible_ = false;
    bool rideOnly_ = false;
    float stickX_ = 0.f, stickY_ = 0.f;  // last frame's stick, for its edges
};

}  // namespace ui
