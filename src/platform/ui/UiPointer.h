#pragma once
// One pointer (the mouse, or one finger) over the UI. Going down on a usable
// button presses it; coming up releases it, and clicks it when the pointer is
// still over the same button. Dragging over a scroll bar sets its value. A
// click on a dropdown opens or closes its list; a click on an option chooses
// it; going down anywhere else closes open lists. Going down on a text field
// gives it the keyboard; going down anywhere else ends its edit.
#include "engine/Object.h"
#include "ui/UiLayout.h"

namespace ui {

class UiPointer {
public:
    // Each returns true when the pointer is over (or holding) a UI control,
    // so the caller can keep the event from the game.
    bool down(const UiLayout& layout, float x, float y);
    bool move(const UiLayout& layout, float x, float y);
    bool up(const UiLayout& layout, float x, float y);

    Button* pressed() const { return pressed_.get(); }
    Scrollbar* dragging() const { return dragging_.get(); }

private:
    engine::Ref<Button> pressed_;
    engine::Ref<Scrollbar> dragging_;
};

}  // namespace ui
