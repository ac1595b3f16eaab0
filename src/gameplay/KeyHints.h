#pragma once
// A label that tells a desktop player which keys do what: the keyboard's
// always, and the gamepad's buttons below them while a gamepad is plugged
// in. It follows a gamepad plugged in or pulled out while it is showing.
#include <string>

#include "engine/Component.h"

class KeyHints : public engine::Component {
public:
    std::string keyboard;  // the keyboard's keys
    std::string gamepad;   // added on the next line while a gamepad is connected

    void OnEnable() override;
    void Update() override;

    // The text for a gamepad connected or not.
    std::string hintText(bool gamepadConnected) const;

private:
    void write(bool gamepadConnected);
    int shown_ = -1;  // the gamepad state the label shows (-1: none yet)
};
