/*
 * Resets a scroll bar after its page is shown and lights the matching dot. OnEnable only raises a
 * flag; FixedUpdate does the work.
 */
#include "decor/ScrollDot.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Mathf.h"

void ScrollDot::OnEnable() {
    spdlog::debug("ScrollDot: enabled, the bar goes back to the first page");
    isUpdateScrollBarValue = true;
}

void ScrollDot::FixedUpdate() {
    ui::Scrollbar* bar = ScrollBar.get();
    if (!bar) return;
    if (bar->value > 0.f && isUpdateScrollBarValue) {
        // A step of 5 takes any value up to 5 to exactly 0 in one call, which the equality test
        // below needs.
        bar->setValue(engine::mathf::MoveTowards(bar->value, 0.f, 5.f));
        if (bar->value == 0.f) isUpdateScrollBarValue = false;
    }
    // Read after the reset, so the dots follow the new position; exactly 0.5 counts as the first
    // page.
    const bool second = bar->value > 0.5f;
    if (engine::GameObject* d = YellowDot2.get()) d->SetActive(second);
    if (engine::GameObject* d = YellowDot1.get()) d->SetActive(!second);
}
