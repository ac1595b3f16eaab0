#pragma once
// Layout of a UI element inside its parent's rectangle: anchors (0..1 of the
// parent), the pivot, the offset of the pivot from the anchors, and the size
// beyond the anchors' span. Units are reference pixels of the canvas.
#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class RectTransform : public engine::Component {
public:
    engine::Vec2 anchorMin{0.5f, 0.5f};
    engine::Vec2 anchorMax{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 anchoredPosition{0.f, 0.f};
    engine::Vec2 sizeDelta{100.f, 100.f};

    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;  // x, y: lower-left corner
        bool contains(float px, float py) const {
            return px >= x && px <= x + w && py >= y && py <= y + h;
        }
    };
    // This element's rectangle inside a parent rectangle.
    Rect resolve(const Rect& parent) const;
};

}  // namespace ui
