#pragma once
// Turns its object about the chosen local axes (x, then y, then z) at
// `speed` degrees per second, in the frame update, the physics step, or both.
#include "engine/Component.h"

class RotateObject : public engine::Component {
public:
    bool Xaxis = false;
    bool Yaxis = false;
    bool Zaxis = false;
    bool IsInUpdate = true;
    float speed = 90.f;  // degrees per second
    bool IsInFixedUpdate = false;

    void Update() override;
    void FixedUpdate() override;

private:
    void turn(float dt);
};
