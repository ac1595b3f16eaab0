#pragma once
// Follows its target's height with a damped spring (smoothTime seconds);
// x and z stay.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class posTest : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float smoothTime = 0.3f;

    void Update() override;
    float velocity() const { return yVelocity; }

private:
    float yVelocity = 0.f;
};
