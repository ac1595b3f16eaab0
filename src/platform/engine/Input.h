#pragma once
// Device input as the game reads it: keys (with this-frame edges), named
// axes, the accelerometer, and whether a gamepad is plugged in (so the game
// can name its buttons). Backends (SDL, the test harness) write it.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

// Keys by what they do for the game: Escape is the back key, P pause, Up /
// Down / Left / Right throttle, brake and steering in a ride and the focus
// keys in the menus, Space the handbrake, Nitro and Camera the nitro and
// camera-switch controls. The desktop's key bindings decide which device
// keys press them (input::InputMapper).
enum class Key : int {
    Escape, Space, Return, Up, Down, Left, Right, W, A, S, D, P, M, F11, LeftShift, Tab, Nitro, Camera, Count
};

class InputState {
public:
    void setKey(Key k, bool down) { cur_[static_cast<size_t>(k)] = down; }
    void setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
    void setAcceleration(const Vec3& a) { accel_ = a; }
    void setGamepadConnected(bool on) { gamepad_ = on; }

    bool GetKey(Key k) const { return cur_[static_cast<size_t>(k)]; }
    bool GetKeyDown(Key k) const { return cur_[idx(k)] && !prev_[idx(k)]; }
    bool GetKeyUp(Key k) const { return !cur_[idx(k)] && prev_[idx(k)]; }
    float GetAxis(std::string_view name) const {
        auto it = axes_.find(name);
        return it == axes_.end() ? 0.f : it->second;
    }
    Vec3 acceleration() const { return accel_; }
    bool gamepadConnected() const { return gamepad_; }

    // Called by the World at the end of every frame.
    void endFrame() { prev_ = cur_; }

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    std::array<bool, static_cast<size_t>(Key::Count)> cur_{}, prev_{};
    std::map<std::string, float, std::less<>> axes_;
    Vec3 accel_{0.f, -1.f, 0.f};
    bool gamepad_ = false;
};

// The running World's input, for game code.
struct Input {
    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    static float GetAxis(std::string_view name);
    static Vec3 acceleration();
    // At least one gamepad is connected.
    static bool gamepadConnected();
};

}  // namespace engine
