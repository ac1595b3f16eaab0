/*
 * Decides for each box pair which algorithm handles it, and supplies a cheap one that answers only
 * yes or no. Bullet calls CreateFunc when a pair needs an algorithm, then runs processCollision on
 * the result. That empties the pair's manifold, calls overlap, and adds a single point if the
 * boxes meet, so the presence of a point is the whole answer.
 */
#include "physics/TriggerBoxOverlap.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <new>

#include "physics/PhysicsWorldDetail.h"

namespace physics {

namespace {

// A kinematic body's box against a trigger set's box, in either order.
bool kinematicInTriggerSet(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    // A set's boxes are children of a compound, but their wrappers still name the object that owns
    // the compound, so the user index identifies the set.
    auto kinematicBody = [](const btCollisionObject* o) {
        return o->getUserIndex() == kUserBody && o->isKinematicObject();
    };
    const btCollisionObject* oa = a->getCollisionObject();
    const btCollisionObject* ob = b->getCollisionObject();
    return (oa->getUserIndex() == kUserTriggerSet && kinematicBody(ob)) ||
           (ob->getUserIndex() == kUserTriggerSet && kinematicBody(oa));
}

class Algorithm : public btActivatingCollisionAlgorithm {
public:
    // CreateFunc passes no manifold, so one is requested here if the dispatcher lets the two
    // objects collide; otherwise manifold_ stays null and processCollision does nothing.
    Algorithm(btPersistentManifold* mf, const btCollisionAlgorithmConstructionInfo& ci,
              const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(mf) {
        // As Bullet's box-box algorithm does.
        if (!manifold_ && m_dispatcher->needsCollision(body0->getCollisionObject(), body1->getCollisionObject())) {
            manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
            own_ = true;
        }
    }
    ~Algorithm() override {
        // A manifold handed in by the caller stays the caller's to release.
        if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        if (!manifold_) return;
        out->setPersistentManifold(manifold_);
        // Points persist in a manifold between steps, so without this a pair that has parted would
        // still report a contact.
        manifold_->clearManifold();
        const auto* a = static_cast<const btBoxShape*>(body0->getCollisionShape());
        const auto* b = static_cast<const btBoxShape*>(body1->getCollisionShape());
        const btTransform& ta = body0->getWorldTransform();
        const btTransform& tb = body1->getWorldTransform();
        // Bullet's box keeps its half extents with the margin taken off; this adds it back to give
        // the full size.
        if (TriggerBoxOverlap::overlap(a->getHalfExtentsWithMargin(), ta, b->getHalfExtentsWithMargin(), tb)) {
            // The normal points from the second body to the first, as Bullet expects. Coinciding
            // centres give no direction to normalise, so up is used.
            btVector3 n = ta.getOrigin() - tb.getOrigin();
            n = n.fuzzyZero() ? btVector3(0, 1, 0) : n.normalized();
            out->addContactPoint(n, tb.getOrigin(), 0);
        }
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of the step: 1 means no impact before its end.
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_ && own_) out.push_back(manifold_);
    }

private:
    btPersistentManifold* manifold_ = nullptr;
    bool own_ = false;
};

}  // namespace

btCollisionAlgorithm* TriggerBoxOverlap::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    if (!kinematicInTriggerSet(body0, body1)) return fallback->CreateCollisionAlgorithm(ci, body0, body1);
    // Bullet returns an algorithm's memory to the dispatcher, so it has to come from there and not
    // from plain new.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Algorithm));
    return new (mem) Algorithm(nullptr, ci, body0, body1);
}

// Two boxes are apart exactly when some axis shows a gap between their projections, so the first
// gap found ends the test. Unaligned in nothing and with half extents of 1, centres 2 apart give 2
// > 1 + 1, which is false, so they touch and count; 2.1 apart is a gap.
bool TriggerBoxOverlap::overlap(const btVector3& halfA, const btTransform& a, const btVector3& halfB,
                                const btTransform& b) {
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    // B's axes in A's frame, and the centres' offset in A's frame.
    const btMatrix3x3 r = ra.transposeTimes(rb);
    // A vector on the left multiplies by the transpose, which undoes A's rotation.
    const btVector3 t = (b.getOrigin() - a.getOrigin()) * ra;
    // Absolute cosines between A's axis i and B's axis j. They weigh a box's half extents into its
    // reach along an axis: a unit half extent square turned 45 degrees reaches 0.707 + 0.707 =
    // 1.414.
    btScalar q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q[i][j] = btFabs(r[i][j]);
    // A's faces, then B's.
    for (int i = 0; i < 3; ++i)
        if (btFabs(t[i]) > halfA[i] + halfB[0] * q[i][0] + halfB[1] * q[i][1] + halfB[2] * q[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (btFabs(tj) > halfA[0] * q[0][j] + halfA[1] * q[1][j] + halfA[2] * q[2][j] + halfB[j]) return false;
    }
    // Edge against edge; near-parallel edges get a little slack, as in
    // Bullet's test, so they never separate boxes the faces did not.
    constexpr btScalar kSlack = btScalar(1e-5);
    // Added only now, so that the face tests above use the exact values.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q[i][j] += kSlack;
    // The axis is the cross product of A's edge i and B's edge j. Both edges are perpendicular to
    // it, so their own half extents drop out of the reach. It is not of unit length, but distance
    // and reach are scaled alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar dist = btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const btScalar reach = halfA[i1] * q[i2][j] + halfA[i2] * q[i1][j] + halfB[j1] * q[i][j2] +
                                   halfB[j2] * q[i][j1];
            if (dist > reach + SIMD_EPSILON) return false;
        }
    }
    return true;
}

}  // namespace physics
