#include "gameplay/KeyHints.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/Text.h"

std::string KeyHints::hintText(bool gamepadConnected) const {
    if (!gamepadConnected || gamepad.empty()) return keyboard;
    if (keyboard.empty()) return gamepad;
    return keyboard + "\n" + gamepad;
}

void KeyHints::write(bool gamepadConnected) {
    shown_ = gamepadConnected ? 1 : 0;
    auto* label = gameObject().GetComponent<ui::Text>();
    if (!label) {
        spdlog::warn("{}: key hints without a text label", gameObject().path());
        return;
    }
    label->text = hintText(gamepadConnected);
}

void KeyHints::OnEnable() { write(engine::Input::gamepadConnected()); }

void KeyHints::Update() {
    const bool pad = engine::Input::gamepadConnected();
    if (shown_ != (pad ? 1 : 0)) write(pad);
}
