#pragma once
// Bullet's pair algorithm for two boxes, with one shortcut: a box of a
// kinematic body against a box of a trigger set (see TriggerSets.h) is only
// asked whether the two overlap (a separating-axis test on the same fifteen
// axes Bullet's box-box test tries), not where and how deep they touch: a
// trigger's events need no more, and a moving lifter or swing inside a
// trigger's box no longer pays for Bullet's full contact clipping every step.
// An overlap is one contact point at distance zero. The pair's manifold is
// made and released exactly when Bullet's own box-box algorithm would make
// and release it, so the other pairs' manifolds keep their order.
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btTransform.h>

namespace physics {

struct TriggerBoxOverlap {
    // Sits in the dispatcher's table for box against box; every pair but
    // the shortcut's goes to `fallback` (Bullet's own).
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(btCollisionAlgorithmCreateFunc* fallback) : fallback(fallback) {}
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btCollisionAlgorithmCreateFunc* fallback;
    };

    // Whether two boxes (half extents, world poses) overlap; touching counts.
    static bool overlap(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b);
};

}  // namespace physics
