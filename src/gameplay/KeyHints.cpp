/*
 * Turns hint texts with placeholders into a label that names the bound keys and buttons. expand
 * walks a text and asks fill for each placeholder, hintText joins the keyboard and gamepad parts,
 * and write puts the result on the label. write also remembers the gamepad state and binding
 * serial it used; Update compares these with the current ones and rewrites only on a difference.
 */
#include "gameplay/KeyHints.h"

#include <spdlog/spdlog.h>

#include <optional>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "input/DeviceInput.h"
#include "ui/Text.h"

namespace {

// One placeholder's text, or nothing when it is not one.
std::optional<std::string> fill(std::string_view body, const input::BindingTable& t) {
    // For "keys:throttle| or " the kind is "keys", the action "throttle" and the separator " or ".
    // Only the first colon and the first bar split the text, so a separator may contain either.
    const size_t colon = body.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view kind = body.substr(0, colon);
    std::string_view rest = body.substr(colon + 1);
    std::string sep = " / ";
    if (const size_t bar = rest.find('|'); bar != std::string_view::npos) {
        sep = std::string(rest.substr(bar + 1));
        rest = rest.substr(0, bar);
    }
    const auto action = input::actionFromName(rest);
    if (!action) return std::nullopt;
    // This also matches unknown kinds that begin with "pad"; the checks on the whole kind below
    // reject those.
    const bool pad = kind.starts_with("pad");
    auto name = [&](int slot) -> std::string {
        const std::string_view n = pad ? input::buttonLabel(t.button(*action, slot)) : input::keyName(t.key(*action, slot));
        return std::string(n);
    };
    if (kind == "key" || kind == "pad" || kind == "key2" || kind == "pad2") {
        // A trailing 2 selects slot 1, the second binding; otherwise slot 0 is read.
        const std::string n = name(kind.ends_with('2') ? 1 : 0);
        return n.empty() ? "-" : n;
    }
    if (kind != "keys" && kind != "pads") return std::nullopt;
    std::string out;
    for (int s = 0; s < input::kSlotsPerAction; ++s) {
        const std::string n = name(s);
        // Empty slots are skipped together with their separator, so a single bound key stands
        // alone.
        if (n.empty()) continue;
        if (!out.empty()) out += sep;
        out += n;
    }
    return out.empty() ? "-" : out;
}

}  // namespace

// Makes one pass and does not scan inserted text again. A brace that is never closed copies the
// rest unchanged. The first closing brace ends a placeholder, so "{a {key:brake}" is taken as one
// unknown placeholder and stays as written.
std::string KeyHints::expand(const std::string& text, const input::BindingTable& t) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
        if (auto f = fill(body, t)) out += *f;
        else out += text.substr(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

const input::BindingTable& KeyHints::bindings() const {
    if (auto* d = world().findSystem<input::DeviceInput>()) return d->mapper().bindings();
    return input::BindingTable::defaults();
}

uint64_t KeyHints::bindingSerial() const {
    auto* d = world().findSystem<input::DeviceInput>();
    return d ? d->mapper().serial() : 0;
}

std::string KeyHints::hintText(bool gamepadConnected) const {
    const input::BindingTable& t = bindings();
    const std::string keys = expand(keyboard, t);
    if (!gamepadConnected || gamepad.empty()) return keys;
    const std::string pad = expand(gamepad, t);
    // Without keyboard text the gamepad part stands alone, with no blank line above it.
    if (keys.empty()) return pad;
    return keys + "\n" + pad;
}

void KeyHints::write(bool gamepadConnected) {
    // State is recorded before the label is looked up, so a missing label is warned about once per
    // write and not on each frame.
    shown_ = gamepadConnected ? 1 : 0;
    serial_ = bindingSerial();
    auto* label = gameObject().GetComponent<ui::Text>();
    if (!label) {
        spdlog::warn("{}: key hints without a text label", gameObject().path());
        return;
    }
    label->text = hintText(gamepadConnected);
}

void KeyHints::OnEnable() { write(engine::Input::gamepadConnected()); }

void KeyHints::Update() {
    // Nobody reads the label: it catches up once somebody can.
    if (!world().presenting()) return;
    const bool pad = engine::Input::gamepadConnected();
    if (shown_ != (pad ? 1 : 0) || serial_ != bindingSerial()) write(pad);
}
