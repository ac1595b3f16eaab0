/*
 * Turns one pointer's down, move and up into calls on the control that hitTest() finds. down()
 * remembers the button or scroll bar it took, and move() and up() work from that memory, so a drag
 * goes on after the pointer leaves the bar.
 */
#include "ui/UiPointer.h"

#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/InputField.h"
#include "ui/Scrollbar.h"

namespace ui {

namespace {
// A bar that is not in this layout keeps its value.
void dragTo(Scrollbar& s, const UiLayout& layout, float x, float y) {
    if (const UiElement* track = layout.find(&s.gameObject()))
        s.setValue(s.valueAt(track->rect, x, y));
}
}  // namespace

bool UiPointer::down(const UiLayout& layout, float x, float y) {
    const UiHit hit = hitTest(layout, x, y);
    // A press anywhere but on the field that has the keyboard ends its edit.
    if (InputField* f = InputField::focused(); f && f != hit.inputField) f->endEdit();
    if (hit.inputField) {
        hit.inputField->focus();
        return true;
    }
    // Open lists close on any press that is not on them.
    for (const UiElement& e : layout.elements)
        if (e.kind == UiElement::Kind::Node)
            if (auto* d = e.object->GetComponent<Dropdown>(); d && d->expanded() && d != hit.dropdown)
                d->Hide();
    if (hit.dropdown) {
        if (hit.option >= 0) {
            hit.dropdown->setValue(hit.option);
            hit.dropdown->Hide();
        } else if (hit.dropdown->expanded()) {
            hit.dropdown->Hide();
        } else {
            hit.dropdown->Show();
        }
        return true;
    }
    // A bar that cannot be used falls through to the last return, which still reports the press as
    // taken by the UI.
    if (hit.scrollbar && hit.scrollbar->interactable && hit.scrollbar->isActiveAndEnabled()) {
        dragging_ = hit.scrollbar;
        dragTo(*hit.scrollbar, layout, x, y);
        return true;
    }
    if (hit.button && hit.button->usable()) {
        pressed_ = hit.button;
        hit.button->press();
        return true;
    }
    return hit.element != nullptr;
}

bool UiPointer::move(const UiLayout& layout, float x, float y) {
    if (Scrollbar* s = dragging_.get()) {
        dragTo(*s, layout, x, y);
        return true;
    }
    return pressed_.get() != nullptr;
}

bool UiPointer::up(const UiLayout& layout, float x, float y) {
    dragging_.reset();
    Button* b = pressed_.get();
    // Forgotten before release() and click() run, so pressed() is already null during those calls.
    pressed_.reset();
    if (!b) return false;
    // Decided before release(), so nothing that call does can change whether this counts as a
    // click.
    const bool over = hitTest(layout, x, y).button == b;
    b->release();
    if (over) b->click();
    return true;
}

}  // namespace ui
