#pragma once
// Bullet's discrete dynamics world, minus work it does for sleeping bodies:
// it predicts every dynamic body's motion each step (damping included),
// asleep or not, though a sleeping body stands still with no velocity. On a
// course with seven resting barrels that was about a twentieth of a ride's
// physics step.
#include <btBulletDynamicsCommon.h>

namespace physics {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            // The velocities are integrated by the constraint solver.
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
};

}  // namespace physics
