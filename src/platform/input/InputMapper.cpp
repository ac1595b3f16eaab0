#include "input/InputMapper.h"

#include <algorithm>
#include <cmath>

namespace input {

using engine::Key;

engine::Key engineKeyFor(DeviceKey k) {
    switch (k) {
        case DeviceKey::Up: return Key::Up;
        case DeviceKey::Down: return Key::Down;
        case DeviceKey::Left: return Key::Left;
        case DeviceKey::Right: return Key::Right;
        case DeviceKey::W: return Key::W;
        case DeviceKey::A: return Key::A;
        case DeviceKey::S: return Key::S;
        case DeviceKey::D: return Key::D;
        case DeviceKey::Space: return Key::Space;
        case DeviceKey::Escape: return Key::Escape;
        case DeviceKey::Return: return Key::Return;
        case DeviceKey::P: return Key::P;
        case DeviceKey::M: return Key::M;
        case DeviceKey::F11: return Key::F11;
        case DeviceKey::LeftShift: return Key::LeftShift;
        case DeviceKey::Tab: return Key::Tab;
        case DeviceKey::T:
        case DeviceKey::Count: break;
    }
    return Key::Count;
}

void InputMapper::keyEvent(DeviceKey k, bool down) {
    if (k == DeviceKey::Count) return;
    if (k == DeviceKey::T && down && !keys_[idx(k)]) mouseTilt_ = !mouseTilt_;
    keys_[idx(k)] = down;
}

void InputMapper::padButton(PadButton b, bool down) {
    if (b != PadButton::Count) buttons_[idx(b)] = down;
}

void InputMapper::padAxis(PadAxis a, float v) {
    if (a == PadAxis::Count || !std::isfinite(v)) return;
    const bool trigger = a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight;
    axes_[idx(a)] = trigger ? std::clamp(v, 0.f, 1.f) : std::clamp(v, -1.f, 1.f);
}

void InputMapper::padDisconnected() {
    buttons_.fill(false);
    axes_.fill(0.f);
}

void InputMapper::mouseMoved(float x01) {
    if (std::isfinite(x01)) mouseX_ = std::clamp(x01, 0.f, 1.f);
}

float InputMapper::deadZone(float v, float dz) {
    const float a = std::fabs(v);
    if (a <= dz) return 0.f;
    return std::copysign((a - dz) / (1.f - dz), v);
}

float InputMapper::tilt() const {
    const float stick = deadZone(axes_[idx(PadAxis::LeftX)], kStickDeadZone);
    if (stick != 0.f) return stick;
    if (mouseTilt_) return std::clamp((mouseX_ - 0.5f) * 2.f, -1.f, 1.f);
    const bool left = keys_[idx(DeviceKey::Left)] || keys_[idx(DeviceKey::A)];
    const bool right = keys_[idx(DeviceKey::Right)] || keys_[idx(DeviceKey::D)];
    return (right ? 1.f : 0.f) - (left ? 1.f : 0.f);
}

void InputMapper::apply(engine::InputState& s) const {
    // Keys: the keyboard's own, or'ed with the gamepad buttons that stand for them.
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    for (int i = 0; i < static_cast<int>(DeviceKey::Count); ++i) {
        const Key k = engineKeyFor(static_cast<DeviceKey>(i));
        if (k != Key::Count && keys_[static_cast<size_t>(i)]) down[idx(k)] = true;
    }
    auto pad = [&](PadButton b) { return buttons_[idx(b)]; };
    if (pad(PadButton::DpadUp)) down[idx(Key::Up)] = true;
    if (pad(PadButton::DpadDown)) down[idx(Key::Down)] = true;
    if (pad(PadButton::DpadLeft)) down[idx(Key::Left)] = true;
    if (pad(PadButton::DpadRight)) down[idx(Key::Right)] = true;
    if (pad(PadButton::A)) down[idx(Key::Return)] = true;
    if (pad(PadButton::B) || pad(PadButton::Back)) down[idx(Key::Escape)] = true;
    if (pad(PadButton::Start)) down[idx(Key::P)] = true;
    if (pad(PadButton::X)) down[idx(Key::Space)] = true;
    for (size_t i = 0; i < down.size(); ++i) s.setKey(static_cast<Key>(i), down[i]);

    auto key = [&](DeviceKey k) { return keys_[idx(k)]; };
    const float keyThrottle = key(DeviceKey::Up) || key(DeviceKey::W) || pad(PadButton::DpadUp) ? 1.f : 0.f;
    const float keyBrake = key(DeviceKey::Down) || key(DeviceKey::S) || pad(PadButton::DpadDown) ? 1.f : 0.f;
    const float keySteer =
        (key(DeviceKey::Right) || key(DeviceKey::D) || pad(PadButton::DpadRight) ? 1.f : 0.f) -
        (key(DeviceKey::Left) || key(DeviceKey::A) || pad(PadButton::DpadLeft) ? 1.f : 0.f);

    const float trigR = deadZone(axes_[idx(PadAxis::TriggerRight)], kTriggerDeadZone);
    const float trigL = deadZone(axes_[idx(PadAxis::TriggerLeft)], kTriggerDeadZone);
    const float stickX = deadZone(axes_[idx(PadAxis::LeftX)], kStickDeadZone);
    const float stickY = deadZone(axes_[idx(PadAxis::LeftY)], kStickDeadZone);

    auto strongest = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
    const float throttle = std::max(keyThrottle, trigR);
    const float brake = std::max(keyBrake, trigL);
    s.setAxis(axis::kThrottle, throttle);
    s.setAxis(axis::kBrake, brake);
    s.setAxis(axis::kHorizontal, strongest(keySteer, stickX));
    s.setAxis(axis::kVertical, std::clamp(strongest(throttle - brake, stickY), -1.f, 1.f));
    const bool hand = key(DeviceKey::Space) || pad(PadButton::X) || pad(PadButton::RightShoulder);
    s.setAxis(axis::kHandbrake, hand ? 1.f : 0.f);
    s.setAxis(axis::kStickX, stickX);
    s.setAxis(axis::kStickY, stickY);

    const float t = tilt();
    s.setAcceleration(engine::Vec3(t, -std::sqrt(std::max(0.f, 1.f - t * t)), 0.f));
    s.setGamepadConnected(pads_ > 0);
}

}  // namespace input
