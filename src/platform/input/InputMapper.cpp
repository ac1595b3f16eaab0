/*
 * Turns raw key, pad and mouse events into the engine's input state by way of the binding table.
 * The event functions store what the devices are doing now, and apply reads that state, translates
 * held slots to actions and writes keys, axes and tilt in one pass. For rebinding, startCapture
 * arms the next fresh press, which is kept for takeCapture instead of acting, and that key or
 * button stays ignored until it is released.
 */
#include "input/InputMapper.h"

#include <algorithm>
#include <cmath>

namespace input {

using engine::Key;

engine::Key engineKeyFor(Action a) {
    switch (a) {
        case Action::Throttle: return Key::Up;
        case Action::Brake: return Key::Down;
        case Action::Left: return Key::Left;
        case Action::Right: return Key::Right;
        case Action::Handbrake: return Key::Space;
        case Action::Nitro: return Key::Nitro;
        case Action::Pause: return Key::P;
        case Action::Back: return Key::Escape;
        case Action::Camera: return Key::Camera;
        case Action::Count: break;
    }
    return Key::Count;
}

void InputMapper::keyEvent(DeviceKey k, bool down) {
    if (k == DeviceKey::Count || static_cast<int>(k) < 0) return;
    // Only a fresh press is captured: a key already held when capture starts, or its repeated down
    // events, doesn't count.
    if (down && capturing_ && !isReservedKey(k) && !keys_[idx(k)]) {
        captured_ = Captured{k, PadButton::Count};
        capturing_ = false;
        swallowedKeys_[idx(k)] = true;
        return;
    }
    if (swallowedKeys_[idx(k)]) {
        if (!down) swallowedKeys_[idx(k)] = false;
        return;
    }
    // Tested before the flag below is stored, so repeated down events while T is held flip the
    // tilt mode only once.
    if (k == DeviceKey::T && down && !keys_[idx(k)]) mouseTilt_ = !mouseTilt_;
    keys_[idx(k)] = down;
}

void InputMapper::padButton(PadButton b, bool down) {
    if (b == PadButton::Count || static_cast<int>(b) < 0) return;
    if (down && capturing_ && !buttons_[idx(b)]) {
        captured_ = Captured{DeviceKey::Count, b};
        capturing_ = false;
        swallowedButtons_[idx(b)] = true;
        return;
    }
    if (swallowedButtons_[idx(b)]) {
        if (!down) swallowedButtons_[idx(b)] = false;
        return;
    }
    buttons_[idx(b)] = down;
}

void InputMapper::padAxis(PadAxis a, float v) {
    if (a == PadAxis::Count || !std::isfinite(v)) return;
    const bool trigger = a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight;
    axes_[idx(a)] = trigger ? std::clamp(v, 0.f, 1.f) : std::clamp(v, -1.f, 1.f);
}

// A button held at this moment must not stay down. The swallow marks go too, or the next press of
// a captured button would be ignored.
void InputMapper::padDisconnected() {
    buttons_.fill(false);
    swallowedButtons_.fill(false);
    axes_.fill(0.f);
}

void InputMapper::mouseMoved(float x01) {
    if (std::isfinite(x01)) mouseX_ = std::clamp(x01, 0.f, 1.f);
}

void InputMapper::setBindings(const BindingTable& t) {
    bindings_ = t;
    ++serial_;
}

void InputMapper::startCapture() {
    capturing_ = true;
    captured_.reset();
}

void InputMapper::stopCapture() {
    capturing_ = false;
    captured_.reset();
}

std::optional<Captured> InputMapper::takeCapture() {
    std::optional<Captured> c = captured_;
    captured_.reset();
    return c;
}

bool InputMapper::actionHeld(Action a) const {
    for (int s = 0; s < kSlotsPerAction; ++s) {
        const DeviceKey k = bindings_.key(a, s);
        if (k != DeviceKey::Count && keys_[idx(k)]) return true;
        const PadButton b = bindings_.button(a, s);
        if (b != PadButton::Count && buttons_[idx(b)]) return true;
    }
    return false;
}

// Rescales what lies beyond the zone, so the output grows from 0 without a jump and still reaches
// 1. With dz 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float InputMapper::deadZone(float v, float dz) {
    const float a = std::fabs(v);
    if (a <= dz) return 0.f;
    return std::copysign((a - dz) / (1.f - dz), v);
}

// The stick wins, then the mouse when its mode is on, then the keys; with the mouse mode on, the
// steering keys don't tilt. A mouse at 0.75 gives 0.5.
float InputMapper::tilt() const {
    const float stick = deadZone(axes_[idx(PadAxis::LeftX)], kStickDeadZone);
    if (stick != 0.f) return stick;
    if (mouseTilt_) return std::clamp((mouseX_ - 0.5f) * 2.f, -1.f, 1.f);
    return (actionHeld(Action::Right) ? 1.f : 0.f) - (actionHeld(Action::Left) ? 1.f : 0.f);
}

void InputMapper::apply(engine::InputState& s) const {
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    std::array<bool, kActionCount> held{};
    for (int a = 0; a < kActionCount; ++a) held[static_cast<size_t>(a)] = actionHeld(static_cast<Action>(a));
    auto on = [&](Action a) { return held[idx(a)]; };
    auto key = [&](DeviceKey k) { return keys_[idx(k)]; };
    auto pad = [&](PadButton b) { return buttons_[idx(b)]; };

    for (int a = 0; a < kActionCount; ++a) {
        const auto act = static_cast<Action>(a);
        const bool steering = act == Action::Throttle || act == Action::Brake || act == Action::Left ||
                              act == Action::Right;
        // In menu mode the four steering actions are left out, so W bound to Throttle doesn't
        // press Up; the block below reads the arrows and D-pad directly.
        if (held[static_cast<size_t>(a)] && !(menuKeys_ && steering)) down[idx(engineKeyFor(act))] = true;
    }
    if (menuKeys_) {
        down[idx(Key::Up)] = key(DeviceKey::Up) || pad(PadButton::DpadUp);
        down[idx(Key::Down)] = key(DeviceKey::Down) || pad(PadButton::DpadDown);
        down[idx(Key::Left)] = key(DeviceKey::Left) || pad(PadButton::DpadLeft);
        down[idx(Key::Right)] = key(DeviceKey::Right) || pad(PadButton::DpadRight);
    }
    if (key(DeviceKey::Return) || pad(PadButton::A)) down[idx(Key::Return)] = true;
    if (key(DeviceKey::Tab)) down[idx(Key::Tab)] = true;
    if (key(DeviceKey::LeftShift) || key(DeviceKey::RightShift)) down[idx(Key::LeftShift)] = true;
    if (key(DeviceKey::M)) down[idx(Key::M)] = true;
    if (key(DeviceKey::F11)) down[idx(Key::F11)] = true;
    // Keys that are up are written too, which is what releases those held at the previous call.
    for (size_t i = 0; i < down.size(); ++i) s.setKey(static_cast<Key>(i), down[i]);

    const float keyThrottle = on(Action::Throttle) ? 1.f : 0.f;
    const float keyBrake = on(Action::Brake) ? 1.f : 0.f;
    const float keySteer = (on(Action::Right) ? 1.f : 0.f) - (on(Action::Left) ? 1.f : 0.f);

    const float trigR = deadZone(axes_[idx(PadAxis::TriggerRight)], kTriggerDeadZone);
    const float trigL = deadZone(axes_[idx(PadAxis::TriggerLeft)], kTriggerDeadZone);
    const float stickX = deadZone(axes_[idx(PadAxis::LeftX)], kStickDeadZone);
    const float stickY = deadZone(axes_[idx(PadAxis::LeftY)], kStickDeadZone);

    // The larger magnitude wins and a tie goes to the first argument: right key with full left
    // stick gives 1.
    auto strongest = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
    const float throttle = std::max(keyThrottle, trigR);
    const float brake = std::max(keyBrake, trigL);
    s.setAxis(axis::kThrottle, throttle);
    s.setAxis(axis::kBrake, brake);
    s.setAxis(axis::kHorizontal, strongest(keySteer, stickX));
    // Throttle 1 with brake 0.4 gives 0.6, but a stickY of -0.8 is larger in size and wins.
    s.setAxis(axis::kVertical, std::clamp(strongest(throttle - brake, stickY), -1.f, 1.f));
    s.setAxis(axis::kHandbrake, on(Action::Handbrake) ? 1.f : 0.f);
    s.setAxis(axis::kStickX, stickX);
    s.setAxis(axis::kStickY, stickY);

    const float t = tilt();
    // Builds a unit vector pointing down and leaning sideways: t of 0.6 gives (0.6, -0.8, 0).
    s.setAcceleration(engine::Vec3(t, -std::sqrt(std::max(0.f, 1.f - t * t)), 0.f));
    s.setGamepadConnected(pads_ > 0);
}

}  // namespace input
