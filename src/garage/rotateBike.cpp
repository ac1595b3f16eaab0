/*
 * Adds step degrees of yaw on every Update; the sign sets the direction.
 */
#include "garage/rotateBike.h"

#include "engine/Transform.h"

void rotateBike::Update() { transform().Rotate({0.f, step, 0.f}); }
