#pragma once
// A one-line text entry. A pointer going down on it gives it the keyboard;
// typed text and backspace then go to it (the window backend forwards them),
// and Return, a press anywhere else or the field being switched off ends the
// edit, which calls onEndEdit with the text as the argument (scene data
// gives those bindings a string "arg", which the text replaces).
//
// The field writes what it shows into textComponent (with a caret while it
// has the keyboard) and shows placeholder only while it is empty and idle.
#include <string>
#include <string_view>

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

namespace ui {

class InputField : public engine::Component {
public:
    std::string text;
    int characterLimit = 0;  // code points; 0 is no limit
    bool digitsOnly = false;
    bool interactable = true;
    engine::Ref<Text> textComponent;
    engine::Ref<engine::GameObject> placeholder;
    engine::BindingList onEndEdit;

    void Awake() override { refresh(); }
    void OnDisable() override;
    void OnDestroy() override;

    bool usable() const { return interactable && isActiveAndEnabled(); }
    bool isFocused() const { return focused_.get() == this; }
    // Takes the keyboard (ending the edit of the field that had it).
    void focus();
    // Gives the keyboard back and calls onEndEdit(text); nothing when not focused.
    void endEdit();
    // Adds UTF-8 text at the end (control characters, and everything but
    // digits for digitsOnly, are dropped; the limit is kept).
    void type(std::string_view utf8);
    // Removes the last character.
    void backspace();
    // Sets the text without editing (clipped to the limit), as a panel does
    // when it shows a stored value.
    void setText(std::string_view s);

    // The field that has the keyboard, if any, and the backend's entry points.
    static InputField* focused() { return focused_.get(); }
    static void typeInFocused(std::string_view utf8);
    static void backspaceInFocused();
    static void returnInFocused();

private:
    void refresh();
    static inline engine::Ref<InputField> focused_;
};

}  // namespace ui
