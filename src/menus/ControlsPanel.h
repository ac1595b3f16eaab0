#pragma once
// The controls screen of the settings: every action with its two keys and
// two gamepad buttons. Choosing a slot listens for the next key (a key slot)
// or button (a button slot) and binds it there; a key another slot held
// moves to that slot's old place (the swap is shown in the status line and
// on that slot). Choosing the listening slot again, or pressing a button in
// a key slot (a key in a button slot), stops listening; so do 8 seconds
// with nothing pressed. Reset brings back the default controls, Back
// returns to the settings beneath. The back key leaves the settings as it
// does from the settings panel, taking this screen with it.
//
// On its object, which stays switched on with the menu: it loads the stored
// bindings into the World's mapper when the menu wakes (ControlBindings) and
// shows or hides `panel`, the screen itself. Slot buttons are found by name:
// <panel>/Rows/<action>/Key1, Key2, Pad1, Pad2, each with a Text child; their
// clicks call selectSlot with "<action>.key1" ... "<action>.pad2".
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "input/Bindings.h"

namespace ui {
class Text;
class Button;
}  // namespace ui

class ControlsPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;  // the screen, hidden until open()
    engine::Ref<ui::Text> status;           // the line under the table
    std::string settingsPanel = "Canvas/SettingPanel";  // closing it closes this screen too
    float listenSeconds = 8.f;

    void Awake() override;
    void Update() override;
    // Leaving the menu while listening ends the capture, so the next
    // scene's first key press is its own.
    void OnDisable() override;

    void open();
    void close();
    void reset();
    // "<action>.key1" | ".key2" | ".pad1" | ".pad2"
    void selectSlot(std::string slot);

    bool isOpen() const;
    // The slot listening for a key or button, if any.
    std::optional<input::BindingSlot> listening() const { return listening_; }
    // The slot that gave up its key to the last binding, if any.
    std::optional<input::BindingSlot> swapped() const { return swapped_; }
    // What a slot's button shows.
    std::string slotLabel(const input::BindingSlot& s) const;

private:
    void refresh();
    void stopListening();
    void bindCaptured();
    ui::Button* slotButton(const input::BindingSlot& s) const;
    void setStatus(const std::string& text);

    std::optional<input::BindingSlot> listening_;
    std::optional<input::BindingSlot> swapped_;
    float listenedFor_ = 0.f;
};

// "throttle.key2" -> that slot; nothing for anything else.
std::optional<input::BindingSlot> parseSlot(std::string_view text);
