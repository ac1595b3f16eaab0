/*
 * Scales the turn by frame time, so speed ignores frame rate.
 */
#include "decor/wheelRotate.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void wheelRotate::Update() {
    transform().Rotate({engine::GameTime::deltaTime() * kDegreesPerSecond, 0.f, 0.f});
}
