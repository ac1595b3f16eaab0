/*
 * Lets the player rebind controls through a capture run by the World's mapper. selectSlot starts
 * the capture and sets listening_; Update polls it, and bindCaptured turns the result into a
 * changed table that controls::apply sets and stores. listening_ and swapped_ drive the slot
 * labels and colours, so refresh has to run after either changes. The bindings themselves are read
 * from the mapper each time, not kept here.
 */
#include "menus/ControlsPanel.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "engine/Time.h"
#include "engine/World.h"
#include "input/InputMapper.h"
#include "menus/ControlBindings.h"
#include "menus/MainMenuSupport.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

using input::Action;
using input::BindingSlot;

namespace {

const engine::Color kSlotColour{0.24f, 0.3f, 0.44f, 1.f};
const engine::Color kListeningColour{0.95f, 0.55f, 0.15f, 1.f};
const engine::Color kSwappedColour{0.55f, 0.42f, 0.12f, 1.f};

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for most negative values, which a plain char can hold, hence the
    // unsigned cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string slotName(const BindingSlot& s) {
    return std::string(s.pad ? "Pad" : "Key") + std::to_string(s.index + 1);
}

}  // namespace

// For "throttle.key2" the part after the dot is compared with "key1", "pad1" and then "key2",
// which gives index 1 of the key slots.
std::optional<BindingSlot> parseSlot(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto action = input::actionFromName(text.substr(0, dot));
    const std::string_view part = text.substr(dot + 1);
    if (!action) return std::nullopt;
    for (int i = 0; i < input::kSlotsPerAction; ++i)
        for (bool pad : {false, true}) {
            const BindingSlot s{*action, i, pad};
            if (part == (pad ? "pad" : "key") + std::to_string(i + 1)) return s;
        }
    return std::nullopt;
}

void ControlsPanel::Awake() {
    controls::loadInto(world());
    refresh();
}

void ControlsPanel::OnDisable() { stopListening(); }

bool ControlsPanel::isOpen() const { return menu::switchedOn(panel); }

void ControlsPanel::open() {
    // Cleared before refresh, so no colour from an earlier visit remains.
    swapped_.reset();
    stopListening();
    menu::show(panel, true);
    refresh();
    setStatus("Choose a key or button to change it.");
    menu::click();
}

void ControlsPanel::close() {
    stopListening();
    swapped_.reset();
    menu::show(panel, false);
    menu::click();
}

void ControlsPanel::reset() {
    stopListening();
    swapped_.reset();
    // Given the defaults, apply deletes the stored keys instead of writing them.
    controls::apply(world(), input::BindingTable::defaults());
    refresh();
    setStatus("Back to the default controls.");
    menu::click();
}

void ControlsPanel::selectSlot(std::string text) {
    const std::optional<BindingSlot> s = parseSlot(text);
    // An unknown name returns before stopListening, so a capture in progress goes on.
    if (!s) {
        spdlog::warn("{}: no control slot '{}'", gameObject().path(), text);
        return;
    }
    // Compared at this point because stopListening clears listening_.
    const bool same = listening_ && *listening_ == *s;
    stopListening();
    swapped_.reset();
    if (same) {
        refresh();
        setStatus("Left as it was.");
        return;
    }
    listening_ = s;
    listenedFor_ = 0.f;
    controls::mapper(world()).startCapture();
    refresh();
    setStatus(s->pad ? "Press a gamepad button for " + upper(input::actionName(s->action)) + " (a key cancels)."
                     : "Press a key for " + upper(input::actionName(s->action)) + " (a gamepad button cancels).");
    menu::click();
}

void ControlsPanel::stopListening() {
    // Without a listening slot the mapper is left alone, so callers need not check first.
    if (listening_) controls::mapper(world()).stopCapture();
    listening_.reset();
}

void ControlsPanel::Update() {
    if (!isOpen()) return;
    if (const engine::GameObject* s = world().FindByPath(settingsPanel); s && !s->activeSelf()) {
        // The back key closed the settings beneath: this screen goes with them.
        stopListening();
        menu::show(panel, false);
        return;
    }
    if (!listening_) return;
    input::InputMapper& m = controls::mapper(world());
    if (m.capturing()) {
        // Unscaled time, so the wait does not stretch or stop with the game's time scale.
        listenedFor_ += engine::GameTime::unscaledDeltaTime();
        if (listenedFor_ >= listenSeconds) {
            stopListening();
            refresh();
            setStatus("Nothing pressed: left as it was.");
        }
        return;
    }
    // The capture has ended while a slot is still listening, so its result is collected now.
    bindCaptured();
}

void ControlsPanel::bindCaptured() {
    input::InputMapper& m = controls::mapper(world());
    const std::optional<input::Captured> c = m.takeCapture();
    // Needs listening_ to be set, which Update has checked. The slot is copied and listening_
    // cleared early, since slotLabel would otherwise return "press a key" instead of the new name.
    const BindingSlot slot = *listening_;
    listening_.reset();
    const std::string action = upper(input::actionName(slot.action));
    // Count marks the device that was not pressed: a key pressed for a pad slot leaves button at
    // Count, which cancels.
    const bool fits = c && (slot.pad ? c->button != input::PadButton::Count : c->key != input::DeviceKey::Count);
    if (!fits) {
        refresh();
        setStatus("Left as it was.");
        return;
    }
    // A copy, so that apply can still read the old table from the mapper and store the slots that
    // differ.
    input::BindingTable t = m.bindings();
    const std::optional<BindingSlot> other =
        slot.pad ? t.bindButton(slot.action, slot.index, c->button) : t.bindKey(slot.action, slot.index, c->key);
    controls::apply(world(), t);
    swapped_ = other;
    // Labels are read after apply, as they come from the mapper's table.
    const std::string now = slotLabel(slot);
    // Three outcomes: the key came from another action, from another slot of the same action, or
    // from no slot at all.
    if (other && other->action != slot.action) {
        const std::string was = upper(input::actionName(other->action));
        const std::string gave = slotLabel(*other);
        setStatus(now + " was on " + was + ": swapped, " + was + " now has " + gave + ".");
    } else if (other) {
        setStatus(now + " moved to this slot of " + action + ".");
    } else {
        setStatus(action + " now on " + now + ".");
    }
    refresh();
    menu::click();
}

std::string ControlsPanel::slotLabel(const BindingSlot& s) const {
    if (listening_ && *listening_ == s) return s.pad ? "press a button" : "press a key";
    const input::BindingTable& t = controls::mapper(world()).bindings();
    const std::string_view name =
        s.pad ? input::buttonLabel(t.button(s.action, s.index)) : input::keyName(t.key(s.action, s.index));
    return name.empty() ? std::string("-") : std::string(name);
}

ui::Button* ControlsPanel::slotButton(const BindingSlot& s) const {
    engine::GameObject* p = panel.get();
    if (!p) return nullptr;
    // Gives a path such as Rows/throttle/Key2. A slot with no such button yields null, and refresh
    // skips it.
    const std::string path = "Rows/" + std::string(input::actionName(s.action)) + "/" + slotName(s);
    engine::Transform* t = p->transform().Find(path);
    return t ? t->gameObject().GetComponent<ui::Button>() : nullptr;
}

void ControlsPanel::refresh() {
    for (int a = 0; a < input::kActionCount; ++a)
        for (int i = 0; i < input::kSlotsPerAction; ++i)
            for (bool pad : {false, true}) {
                const BindingSlot s{static_cast<Action>(a), i, pad};
                ui::Button* b = slotButton(s);
                if (!b) continue;
                if (auto* label = b->gameObject().GetComponentInChildren<ui::Text>(true)) label->text = slotLabel(s);
                if (auto* img = b->gameObject().GetComponent<ui::Image>()) {
                    const bool on = listening_ && *listening_ == s;
                    const bool gave = swapped_ && *swapped_ == s;
                    img->color = on ? kListeningColour : gave ? kSwappedColour : kSlotColour;
                }
            }
}

void ControlsPanel::setStatus(const std::string& text) {
    if (ui::Text* t = status.get()) t->text = text;
}
