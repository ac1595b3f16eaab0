// PhysicsWorld: rays and sweeps.
#include "physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"
#include "physics/Rigidbody.h"
#include "physics/StaticMesh.h"

namespace physics {

using engine::Collider;
using engine::Quat;
using engine::Vec3;

const std::string& RaycastHit::tag() const {
    // The function returns a reference, so the case without a collider needs a string that
    // outlives the call.
    static const std::string none;
    return collider ? collider->tag() : none;
}

namespace {
// Keeps the closest hit and also which child or triangle was hit, which colliderOf needs for
// objects made of many colliders.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ign)
        : ClosestRayResultCallback(from, to), ignore(ign) {}
    const btCollisionObject* ignore;
    const btCollisionObject* byGrid = nullptr;  // tried apart from Bullet's walk
    int childIndex = -1;
    // Refusing a proxy here spares Bullet the exact test of its shape.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (ignore && proxy->m_clientObject == ignore) return false;
        if (byGrid && proxy->m_clientObject == byGrid) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        // Bullet reports a hit only if it is nearer than the last, so the index kept at the end
        // belongs to the closest one. For a compound shape m_triangleIndex carries the child's
        // index.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

// A ray's test of the merged mesh's triangles, reporting as Bullet's own
// walk of a triangle mesh does.
struct MeshRay : btTriangleRaycastCallback {
    MeshRay(const btVector3& from, const btVector3& to, RayCallback& cb, const btCollisionObject& object)
        : btTriangleRaycastCallback(from, to, cb.m_flags), result(cb), object(object) {
        // Starts from the closest hit so far, so triangles behind it are dropped: with a wall at
        // fraction 0.3, a road triangle at 0.5 is never reported.
        m_hitFraction = cb.m_closestHitFraction;
    }
    RayCallback& result;
    const btCollisionObject& object;
    // The fraction returned becomes the limit for the triangles that follow, so only nearer ones
    // get through.
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        const btVector3 normalWorld = object.getWorldTransform().getBasis() * normal;
        btCollisionWorld::LocalRayResult r(&object, &info, normalWorld, fraction);
        // The normal is already turned to world space, and the flag keeps it from being turned
        // again.
        return result.addSingleResult(r, true);
    }
};
}  // namespace

// Finds the closest hit along a direction of any length. The hit is written only when the result
// is true.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const RayQuery& q) {
    sync();
    const float len = glm::length(direction);
    // Too short a direction cannot be normalised. The negated comparison also turns away a
    // distance that is not a number.
    if (len < 1e-9f || !(maxDistance > 0.f)) return false;
    const Vec3 dir = direction / len;
    // An infinite distance would give an end point that is not finite, so the ray is capped at a
    // million units.
    const float dist = std::min(maxDistance, 1e6f);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * dist);
    RayCallback cb(from, to, q.ignore);
    // Bullet wants both sides to agree: the object's group in the ray's mask and the ray's group
    // in the object's mask. Triggers accept only kRayTrigger, so a ray that should hit them needs
    // that group as well as kTrigger in its mask.
    cb.m_collisionFilterGroup = q.hitTriggers ? kRayTrigger : kRay;
    cb.m_collisionFilterMask = q.mask | (q.hitTriggers ? kTrigger : 0);
    // A short ray tries the merged mesh's few triangles near it itself; the
    // rest of the world is Bullet's.
    StaticMesh& mesh = *staticMesh_;
    btCollisionObject* meshObject = mesh.object();
    // (The mesh is built in world space: its object never moves.)
    const bool byGrid = meshObject && meshObject->getBroadphaseHandle() &&
                        meshObject->getWorldTransform() == btTransform::getIdentity() &&
                        cb.needsCollision(meshObject->getBroadphaseHandle()) &&
                        mesh.grid().candidates(from, to, rayTriangles_);
    // Set only after needsCollision was asked about the mesh above, since that test refuses
    // whatever byGrid names. If the grid gives no candidate list, byGrid stays null and Bullet
    // walks the mesh itself.
    if (byGrid) cb.byGrid = meshObject;
    world_->rayTest(from, to, cb);
    // Runs after rayTest, so the hit found there already limits the triangles. An empty candidate
    // list means the mesh is missed.
    if (byGrid && !rayTriangles_.empty()) {
        MeshRay test(from, to, cb, *meshObject);
        btVector3 corners[3];
        for (int t : rayTriangles_) {
            mesh.grid().corners(t, corners);
            test.processTriangle(corners, 0, t);
        }
    }
    if (!cb.hasHit()) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld.normalized());
    if (glm::dot(hit.normal, dir) > 0.f) hit.normal = -hit.normal;  // faces the ray
    // The fraction is of the capped length: 0.25 of a ray of 40 is 10.
    hit.distance = float(cb.m_closestHitFraction) * dist;
    hit.object = cb.m_collisionObject;
    const int kind = cb.m_collisionObject->getUserIndex();
    // Only these kinds hold several colliders for the index to choose from; for others it would
    // name nothing.
    const int child = kind == kUserBody || kind == kUserStaticMesh || kind == kUserTriggerSet ? cb.childIndex : -1;
    hit.collider = colliderOf(cb.m_collisionObject, child);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    // A trigger is reported without its body, even when it is attached to one.
    if (hit.collider && hit.collider->isTrigger) hit.rigidbody = nullptr;
    return true;
}

namespace {
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ign)
        : ClosestConvexResultCallback(from, to), ignore(ign) {}
    const btCollisionObject* ignore;
    int triangle = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (ignore && proxy->m_clientObject == ignore) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    // As with rays, the last result reported is the nearest, so its triangle is the one to keep.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};
}  // namespace

// Moves the shape in a straight line at a fixed rotation and reports the first thing it meets. A
// move of no length returns false, even if the shape already overlaps something.
bool PhysicsWorld::Sweep(const btConvexShape& shape, const Vec3& from, const Vec3& to,
                         const Quat& rotation, RaycastHit& hit, const RayQuery& q) {
    sync();
    const float dist = glm::length(to - from);
    if (dist < 1e-9f) return false;
    const btTransform a = toBt(from, rotation), b = toBt(to, rotation);
    SweepCallback cb(a.getOrigin(), b.getOrigin(), q.ignore);
    // The same pairing of group and mask as in Raycast.
    cb.m_collisionFilterGroup = q.hitTriggers ? kRayTrigger : kRay;
    cb.m_collisionFilterMask = q.mask | (q.hitTriggers ? kTrigger : 0);
    world_->convexSweepTest(&shape, a, b, cb);
    if (!cb.hasHit()) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld.normalized());
    // How far the shape travels before touching, not how far away the point is: a sphere of radius
    // 0.5 swept 10 down to a floor 4 below its centre stops at 0.35, a distance of 3.5.
    hit.distance = float(cb.m_closestHitFraction) * dist;
    hit.object = cb.m_hitCollisionObject;
    const int kind = cb.m_hitCollisionObject->getUserIndex();
    const bool merged = kind == kUserStaticMesh || kind == kUserTriggerSet;
    // For a body the index passed is -1, so the hit names its first collider.
    hit.collider = colliderOf(cb.m_hitCollisionObject, merged ? cb.triangle : -1);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    return true;
}

// Asks the physics of whichever world is current at the time of the call.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      const RayQuery& q) {
    return PhysicsWorld::of(engine::World::current()).Raycast(origin, direction, maxDistance, hit, q);
}

Vec3 Physics::gravity() { return PhysicsWorld::of(engine::World::current()).gravity(); }

}  // namespace physics
