#pragma once

namespace physics {

// Work done inside each Bullet step, at its start, the way Bullet's own
// vehicles run: forces applied here act in that same step, and the time it
// takes is part of the physics step. Registered with PhysicsWorld.
class StepAction {
public:
    virtual ~StepAction() = default;
    virtual void physicsStep(float dt) = 0;
};

}  // namespace physics
