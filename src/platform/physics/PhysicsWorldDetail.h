#pragma once
// What the physics world's sources share: the collision groups of rays and
// the masks of each kind of object, and how a Bullet object names its owner.
#include <cstddef>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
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

}  // namespace physics
