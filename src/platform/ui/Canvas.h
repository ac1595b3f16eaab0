#pragma once
// Root of a UI tree. Its children are laid out in a reference resolution that
// scales to fit inside the window (see UiLayout.h).
#include "engine/Component.h"
#include "engine/Math.h"

namespace ui {

class Canvas : public engine::Component {
public:
    engine::Vec2 referenceResolution{1280.f, 720.f};
    int sortingOrder = 0;
};

}  // namespace ui
