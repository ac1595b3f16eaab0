#pragma once
// What the sources of PhysicsWorld share: the collision groups of rays and
// the masks of each kind of object, how a Bullet object names its owner, and
// the merged static mesh and the trigger sets (see PhysicsWorld.h).
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/MeshRayGrid.h"
#include "physics/PhysicsWorld.h"

namespace physics {

// Ray groups: solid objects accept kRay, triggers only kRayTrigger.
inline constexpr int kRay = 32;
inline constexpr int kRayTrigger = 64;

inline constexpr int kUserBody = 1;
inline constexpr int kUserCollider = 2;
inline constexpr int kUserStaticMesh = 3;
inline constexpr int kUserTriggerSet = 4;

// Broadphase rebuild after a batch of resting objects: how many make a batch,
// and after how many steps they have all moved into Bullet's tree for
// resting objects (its stage count, plus one).
inline constexpr size_t kOptimizeAfter = 16;
inline constexpr int kStagesToSettle = btDbvtBroadphase::STAGECOUNT + 1;

inline constexpr int kStaticMask = kDynamic | kCharacter | kRay | kRayTrigger;
inline constexpr int kTriggerMask = kDynamic | kKinematic | kCharacter | kRayTrigger;
inline constexpr int kDynamicMask = kStatic | kDynamic | kKinematic | kTrigger | kCharacter | kRay | kRayTrigger;
inline constexpr int kKinematicMask = kDynamic | kTrigger | kCharacter | kRay | kRayTrigger;
inline constexpr int kCharacterMask = kStatic | kDynamic | kKinematic | kTrigger | kRay | kRayTrigger;

// World pose of a collider's shape: its object, plus the centre offset.
inline btTransform colliderPose(const engine::Collider& c) {
    const engine::Transform& t = c.transform();
    const engine::Quat r = t.rotation();
    return toBt(t.position() + r * (c.center * t.lossyScale()), r);
}

// The merged static mesh: the triangles of every collider that joined, in
// world space, in one BVH, and for each triangle the collider it came from.
struct PhysicsWorld::StaticMesh {
    std::vector<engine::Collider*> members;  // in join order; null where one left
    std::vector<float> verts;                // x, y, z per vertex
    std::vector<int> tris;                   // three vertex indices per triangle
    std::vector<engine::Collider*> owner;    // per triangle
    std::vector<std::pair<size_t, size_t>> ranges;  // per member built: its first triangle, count
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges;  // which edges are inside the surface
    std::unique_ptr<btCollisionObject> object;
    MeshRayGrid grid;  // short rays find their triangles here
    bool dirty = false;

    engine::Collider* at(int triangle) const {
        return triangle >= 0 && triangle < static_cast<int>(owner.size()) ? owner[static_cast<size_t>(triangle)]
                                                                        : nullptr;
    }
};

// The static triggers: one compound shape whose children are the triggers'
// own shapes, placed in world space, on one Bullet object; for each child the
// collider it is. A leaving trigger's child is replaced by the last one.
struct PhysicsWorld::TriggerSet {
    std::unique_ptr<btCompoundShape> shape = std::make_unique<btCompoundShape>(true);
    std::unique_ptr<btCollisionObject> object;
    std::vector<engine::Collider*> members;  // per child
    size_t joined = 0;                       // since the last update
    bool dirty = false;

    engine::Collider* at(int child) const {
        return child >= 0 && child < static_cast<int>(members.size()) ? members[static_cast<size_t>(child)] : nullptr;
    }
};

}  // namespace physics
