#pragma once
// A scroll bar: a track (this object's rectangle) and a handle (a child
// object's RectTransform) whose anchors follow value and size. Dragging the
// pointer along the track sets the value.
#include <string>

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace ui {

class Scrollbar : public engine::Component {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value = 0.f;  // 0..1
    float size = 0.2f;  // 0..1 of the track the handle covers
    int numberOfSteps = 0;  // 0 or 1: continuous; otherwise snaps to that many positions
    Direction direction = Direction::LeftToRight;
    bool interactable = true;
    engine::Ref<engine::GameObject> handle;  // its RectTransform is moved
    engine::BindingList onValueChanged;

    void Awake() override { updateHandle(); }
    void LateUpdate() override { updateHandle(); }

    // Sets the value (clamped, snapped to steps); fires onValueChanged when it changes.
    void setValue(float v);
    // The value a pointer at (px, py) over the track rectangle stands for.
    float valueAt(const RectTransform::Rect& track, float px, float py) const;
    // Places the handle's anchors from value and size.
    void updateHandle();
    bool vertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }

private:
    float snap(float v) const;
};

}  // namespace ui

template <>
struct engine::EnumNames<ui::Scrollbar::Direction> {
    static constexpr std::pair<const char*, ui::Scrollbar::Direction> table[] = {
        {"LeftToRight", ui::Scrollbar::Direction::LeftToRight},
        {"RightToLeft", ui::Scrollbar::Direction::RightToLeft},
        {"BottomToTop", ui::Scrollbar::Direction::BottomToTop},
        {"TopToBottom", ui::Scrollbar::Direction::TopToBottom},
    };
};
