#pragma once
// How desktop devices drive the game's input. The window backend reports raw
// device events here; once per frame apply() writes the engine's InputState,
// which is all the game reads.
//
// Keys (engine::Key, GetKey/GetKeyDown/GetKeyUp):
//   each keyboard key sets its own Key (Up, W, Space, Escape, P, Tab, ...;
//   either Shift sets LeftShift, keypad Enter sets Return);
//   gamepad: D-pad -> Up/Down/Left/Right, A -> Return, B and Back -> Escape
//   (the device back key), Start -> P (pause), X -> Space (handbrake).
//
// Axes (engine::Input::GetAxis):
//   "Throttle"   0..1   Up or W, or the right trigger
//   "Brake"      0..1   Down or S, or the left trigger
//   "Horizontal" -1..1  steering: Left/A = -1, Right/D = +1, or the left stick's x
//   "Vertical"   -1..1  Throttle - Brake, or the left stick's y (up is +)
//   "Handbrake"  0 or 1 Space, or the gamepad's X or right shoulder
//   "StickX", "StickY" -1..1 the left stick alone (after its dead zone), for
//                moving the UI focus (ui::UiFocus)
// The strongest of the keyboard and the gamepad wins on each axis.
//
// Connected gamepads (engine::Input::gamepadConnected): the backend reports
// how many are plugged in; the game names the gamepad's buttons while one is.
//
// Accelerometer (engine::Input::acceleration), for the tilt steering mode: a
// phone held in landscape, x is the sideways tilt (-1 full left .. +1 full
// right), |a| = 1, at rest (0, -1, 0). Fed from the first of: the left stick
// when it is off centre; the mouse's x across the window while mouse tilt is
// on (T toggles it); the keyboard's steering.
//
// The on-screen controls are not this class's business: the pointer drives
// UI buttons through ui::UiPointer.
#include <array>
#include <string_view>

#include "engine/Input.h"

namespace input {

// Keyboard keys the game listens to (the window backend translates its own codes).
enum class DeviceKey : int {
    Up, Down, Left, Right, W, A, S, D, Space, Escape, Return, P, M, F11, LeftShift, T, Tab, Count
};

enum class PadButton : int {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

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

    bool keyDown(DeviceKey k) const { return keys_[idx(k)]; }

    // Writes keys, axes, the accelerometer and whether a gamepad is connected.
    void apply(engine::InputState& state) const;

    // The sideways tilt the accelerometer reports, -1..1.
    float tilt() const;

private:
    template <class E>
    static size_t idx(E e) { return static_cast<size_t>(e); }
    static float deadZone(float v, float dz);

    std::array<bool, static_cast<size_t>(DeviceKey::Count)> keys_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> buttons_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
    float mouseX_ = 0.5f;
    bool mouseTilt_ = false;
    int pads_ = 0;
};

// The engine key a keyboard key sets (Count for keys the game has none for).
engine::Key engineKeyFor(DeviceKey k);

}  // namespace input
