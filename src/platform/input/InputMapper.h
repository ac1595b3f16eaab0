#pragma once
// How desktop devices drive the game's input. The window backend reports raw
// device events here; once per frame apply() writes the engine's InputState,
// which is all the game reads. Which keys and buttons do what is the
// player's binding table (input::BindingTable, the defaults unless set).
//
// Keys (engine::Key, GetKey/GetKeyDown/GetKeyUp), from the table's actions:
//   throttle -> Up, brake -> Down, left -> Left, right -> Right (in a ride;
//   see menu keys below), handbrake -> Space, pause -> P, back -> Escape
//   (the device back key), nitro -> Nitro, camera -> Camera.
// Fixed, whatever the table says: Return (also keypad Enter and the
// gamepad's A) -> Return, Tab -> Tab, either Shift -> LeftShift (for
// Shift+Tab), M -> M, F11 -> F11. W, A, S and D set no engine key of their
// own: by default they are throttle, left, brake and right.
//
// Menu keys (setMenuKeys(true), while no ride takes the keys): Up / Down /
// Left / Right come from the arrow keys and the d-pad alone, so the menus'
// focus moves the same whatever the ride's bindings are; the throttle, brake
// and steering bindings then set none of the four.
//
// Axes (engine::Input::GetAxis):
//   "Throttle"   0..1   the throttle action, or the right trigger
//   "Brake"      0..1   the brake action, or the left trigger
//   "Horizontal" -1..1  steering: left = -1, right = +1, or the left stick's x
//   "Vertical"   -1..1  Throttle - Brake, or the left stick's y (up is +)
//   "Handbrake"  0 or 1 the handbrake action
//   "StickX", "StickY" -1..1 the left stick alone (after its dead zone), for
//                moving the UI focus (ui::UiFocus)
// The strongest of the keyboard and the gamepad wins on each axis.
//
// Capture (for a screen that rebinds a control): after startCapture() the
// next key or button pressed is kept for takeCapture() instead of acting,
// once; its release acts on nothing either. Reserved keys (Tab, M, T, F11)
// are never captured and keep acting.
//
// Connected gamepads (engine::Input::gamepadConnected): the backend reports
// how many are plugged in; the game names the gamepad's buttons while one is.
//
// Accelerometer (engine::Input::acceleration), for the tilt steering mode: a
// phone held in landscape, x is the sideways tilt (-1 full left .. +1 full
// right), |a| = 1, at rest (0, -1, 0). Fed from the first of: the left stick
// when it is off centre; the mouse's x across the window while mouse tilt is
// on (T toggles it); the keyboard's steering (the left and right actions).
//
// The on-screen controls are not this class's business: the pointer drives
// UI buttons through ui::UiPointer.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Input.h"
#include "input/Bindings.h"

namespace input {

enum class PadAxis : int { LeftX, LeftY, TriggerLeft, TriggerRight, Count };

// Axis names the game reads.
namespace axis {
inline constexpr std::string_view kThrottle = "Throttle";
inline constexpr std::string_view kBrake = "Brake";
inline constexpr std::string_view kHorizontal = "Horizontal";
inline constexpr std::string_view kVertical = "Vertical";
inline constexpr std::string_view kHandbrake = "Handbrake";
inline constexpr std::string_view kStickX = "StickX";
inline constexpr std::string_view kStickY = "StickY";
}  // namespace axis

// What a capture took: a key or a button (the other one is Count).
struct Captured {
    DeviceKey key = DeviceKey::Count;
    PadButton button = PadButton::Count;
};

class InputMapper {
public:
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kTriggerDeadZone = 0.05f;

    void keyEvent(DeviceKey k, bool down);
    void padButton(PadButton b, bool down);
    // Stick values -1..1 (y up is +), triggers 0..1.
    void padAxis(PadAxis a, float value);
    void padDisconnected();
    // How many gamepads are plugged in (the backend's count).
    void setPadsConnected(int count) { pads_ = count > 0 ? count : 0; }
    int padsConnected() const { return pads_; }
    // Pointer x across the window, 0 (left edge) .. 1 (right edge).
    void mouseMoved(float x01);
    void setMouseTilt(bool on) { mouseTilt_ = on; }
    bool mouseTilt() const { return mouseTilt_; }
    // See "Menu keys" above; off at first.
    void setMenuKeys(bool on) { menuKeys_ = on; }

    // The binding table; a new one acts from the next apply(). serial()
    // changes with every setBindings, so a label can tell it has to change.
    const BindingTable& bindings() const { return bindings_; }
    void setBindings(const BindingTable& t);
    uint64_t serial() const { return serial_; }

    // Capture of the next key or button pressed (see above).
    void startCapture();
    void stopCapture();
    bool capturing() const { return capturing_; }
    // What was captured since startCapture, once.
    std::optional<Captured> takeCapture();

    bool keyDown(DeviceKey k) const { return keys_[idx(k)]; }
    // An action's key or button is held.
    bool actionHeld(Action a) const;

    // Writes keys, axes, the accelerometer and whether a gamepad is connected.
    void apply(engine::InputState& state) const;

    // The sideways tilt the accelerometer reports, -1..1.
    float tilt() const;

private:
    template <class E>
    static size_t idx(E e) { return static_cast<size_t>(e); }
    static float deadZone(float v, float dz);

    BindingTable bindings_ = BindingTable::defaults();
    uint64_t serial_ = 0;
    std::array<bool, static_cast<size_t>(DeviceKey::Count)> keys_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> buttons_{};
    // Keys and buttons whose press a capture took: they act on nothing until released.
    std::array<bool, static_cast<size_t>(DeviceKey::Count)> swallowedKeys_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> swallowedButtons_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
    float mouseX_ = 0.5f;
    bool mouseTilt_ = false;
    bool menuKeys_ = false;
    bool capturing_ = false;
    std::optional<Captured> captured_;
    int pads_ = 0;
};

// The engine key an action sets (Up for throttle, Escape for back, ...).
engine::Key engineKeyFor(Action a);

}  // namespace input
