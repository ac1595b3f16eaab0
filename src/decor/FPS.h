#pragma once
// A frame-rate read-out on its own text label, smoothed over about half a
// second. A frame with no time (the game paused) leaves the figure as it was.
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

class FPS : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;
    float value() const { return fps; }

private:
    engine::Ref<ui::Text> textField;
    float fps = 60.f;
};
