/*
 * Turns the object by speed times elapsed time, from whichever update callbacks are switched on.
 */
#include "decor/RotateObject.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void RotateObject::turn(float dt) {
    const float deg = speed * dt;
    // Each turn builds on the one before, so with several axes set the order of these calls
    // affects the result.
    if (Xaxis) transform().Rotate({deg, 0.f, 0.f});
    if (Yaxis) transform().Rotate({0.f, deg, 0.f});
    if (Zaxis) transform().Rotate({0.f, 0.f, deg});
}

void RotateObject::Update() {
    if (IsInUpdate) turn(engine::GameTime::deltaTime());
}

void RotateObject::FixedUpdate() {
    if (IsInFixedUpdate) turn(engine::GameTime::deltaTime());
}
