#pragma once
// A label that tells a desktop player which keys do what: the keyboard's
// always, and the gamepad's buttons below them while a gamepad is plugged
// in. It follows a gamepad plugged in or pulled out while it is showing, and
// the player's bindings when they change (in a ride nobody sees, once
// somebody does: engine::World::presenting).
//
// The texts name the bound keys through placeholders, filled from the
// World's input mapper (the default bindings when there is none):
//   {keys:ACTION}  the action's keys, "W / Up"; {keys:ACTION|SEP} joins them
//                  with SEP instead ("{keys:throttle| or }" -> "W or Up")
//   {key:ACTION}, {key2:ACTION}  its first or second key alone
//   {pads:ACTION}, {pad:ACTION}, {pad2:ACTION}  the same for its buttons
// ACTION is one of throttle, brake, left, right, handbrake, nitro, pause,
// back, camera. An empty slot shows "-"; an unknown placeholder stays as
// written.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace input {
class BindingTable;
}

class KeyHints : public engine::Component {
public:
    std::string keyboard;  // the keyboard's keys
    std::string gamepad;   // added on the next line while a gamepad is connected

    void OnEnable() override;
    void Update() override;

    // The text for a gamepad connected or not, with the placeholders filled.
    std::string hintText(bool gamepadConnected) const;
    static std::string expand(const std::string& text, const input::BindingTable& bindings);

private:
    void write(bool gamepadConnected);
    const input::BindingTable& bindings() const;
    uint64_t bindingSerial() const;
    int shown_ = -1;  // the gamepad state the label shows (-1: none yet)
    uint64_t serial_ = 0;  // the bindings it shows
};
