/*
 * Guards presses and clicks with usable(), and pairs each onRelease with an earlier press through
 * pressed_.
 */
#include "ui/Button.h"

#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"

namespace ui {

bool Button::usable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The walk starts at the button's own object, and one blocking group at any level is enough.
    for (const engine::Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>())
            if (g->enabled() && (!g->interactable || !g->blocksRaycasts)) return false;
    return true;
}

void Button::press() {
    if (!usable()) return;
    pressed_ = true;
    engine::invokeAll(onPress);
}

void Button::release() {
    // Checks only pressed_, so a button disabled while held still fires onRelease.
    if (!pressed_) return;
    pressed_ = false;
    engine::invokeAll(onRelease);
}

void Button::click() {
    if (!usable()) return;
    engine::invokeAll(onClick);
}

}  // namespace ui
