#pragma once
// Spins a wheel about its local x axis at 600 degrees per second.
#include "engine/Component.h"

class wheelRotate : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 600.f;
    void Update() override;
};
