/*
 * Converts between a pointer position, a value from 0 to 1 and the handle's anchors. valueAt() and
 * updateHandle() both flip the value for the two reversed directions, so dragging and drawing
 * agree.
 */
#include "ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace ui {

float Scrollbar::snap(float v) const {
    // A NaN or infinite value becomes 0, as clamp would let NaN through.
    v = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f);
    if (numberOfSteps > 1) {
        // Five positions have four gaps, so 0.3 becomes 1.2, rounds to 1 and gives 0.25.
        const float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::setValue(float v) {
    v = snap(v);
    if (v == value) return;
    value = v;
    updateHandle();
    engine::invokeAll(onValueChanged);
}

float Scrollbar::valueAt(const RectTransform::Rect& track, float px, float py) const {
    // The handle's centre follows the pointer; its travel is the track minus its own length.
    const float s = std::clamp(size, 0.f, 1.f);
    const float len = vertical() ? track.h : track.w;
    const float travel = len * (1.f - s);
    // A handle that fills the track cannot move, so the value stays and the division below is
    // avoided.
    if (travel <= 0.f) return value;
    const float along = vertical() ? py - track.y : px - track.x;
    // On a track 200 long with size 0.2, travel is 160; a pointer at 60 gives (60 - 20) / 160 =
    // 0.25.
    float v = (along - len * s * 0.5f) / travel;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) v = 1.f - v;
    return snap(v);
}

void Scrollbar::updateHandle() {
    engine::GameObject* h = handle.get();
    if (!h) return;
    auto* rt = h->GetComponent<RectTransform>();
    if (!rt) return;
    const float s = std::clamp(size, 0.f, 1.f);
    float v = snap(value);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) v = 1.f - v;
    // Value 0.5 with size 0.2 spans 0.4 to 0.6 of the track.
    const float lo = v * (1.f - s), hi = lo + s;
    if (vertical()) {
        rt->anchorMin = {0.f, lo};
        rt->anchorMax = {1.f, hi};
    } else {
        rt->anchorMin = {lo, 0.f};
        rt->anchorMax = {hi, 1.f};
    }
    // With zero size and offset the handle fills exactly the span between its anchors.
    rt->sizeDelta = {0.f, 0.f};
    rt->anchoredPosition = {0.f, 0.f};
}

}  // namespace ui
