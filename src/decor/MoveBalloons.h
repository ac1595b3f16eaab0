#pragma once
// Floats its object back and forth between Min and Max along its local x
// and/or z (one shared direction), at Speed units per second; y stays put.
// MoveOnY is kept for the scenes but moves nothing.
#include "engine/Component.h"
#include "engine/Math.h"

class MoveBalloons : public engine::Component {
public:
    bool MoveOnX = false;
    bool MoveOnY = false;
    bool MoveOnZ = false;
    float Min = 0.f;
    float Max = 1.f;
    float Speed = 1.f;

    void Start() override;
    void Update() override;

    bool forward() const { return isforward; }

private:
    bool isforward = false;  // heading for Max
    engine::Vec3 temp{0.f};
    float step(float v, float dt);
};
