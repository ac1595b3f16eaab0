#pragma once
// A pressable UI element. A pointer that goes down on it fires onPress,
// coming up fires onRelease, and a full press-release over it fires onClick.
// Nothing fires while it is not interactable or not active and enabled.
#include "engine/Binding.h"
#include "engine/Component.h"

namespace ui {

class Button : public engine::Component {
public:
    bool interactable = true;
    engine::BindingList onClick;
    engine::BindingList onPress;
    engine::BindingList onRelease;

    // Whether a pointer can use it now (also checks enclosing canvas groups).
    bool usable() const;
    bool pressed() const { return pressed_; }

    void press();
    void release();
    void click();

private:
    bool pressed_ = false;
};

}  // namespace ui
