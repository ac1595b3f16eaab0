// PhysicsWorld: the trigger sets, the static triggers of a ground square on
// one Bullet object.
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"
#include "physics/Rigidbody.h"

namespace physics {

using engine::Collider;
using engine::Quat;
using engine::Vec3;

namespace {

// The side of the ground squares whose static triggers share one object.
constexpr float kTriggerCell = 128.f;

}  // namespace

size_t PhysicsWorld::setTriggers() const {
    size_t n = 0;
    for (const auto& [cell, s] : triggerSets_) n += s->members.size();
    return n;
}

bool PhysicsWorld::joinTriggerSet(Collider& c) {
    const btTransform pose = colliderPose(c);
    btVector3 lo, hi;
    c.shape_->getAabb(pose, lo, hi);
    // A trigger as big as a set (a catch volume under the whole course)
    // keeps its own object.
    if (hi.x() - lo.x() > kTriggerCell || hi.z() - lo.z() > kTriggerCell) return false;
    const auto cellOf = [](btScalar v) { return static_cast<int64_t>(std::floor(float(v) / kTriggerCell)); };
    const int64_t cell = cellOf((lo.x() + hi.x()) * 0.5f) * (int64_t(1) << 32) + cellOf((lo.z() + hi.z()) * 0.5f);
    std::unique_ptr<TriggerSet>& slot = triggerSets_[cell];
    if (!slot) slot = std::make_unique<TriggerSet>();
    TriggerSet& s = *slot;
    c.inTriggerSet_ = true;
    c.triggerCell_ = cell;
    c.childIndex_ = static_cast<int>(s.members.size());
    s.shape->addChildShape(pose, c.shape_.get());
    s.members.push_back(&c);
    ++s.joined;
    s.dirty = true;
    triggersDirty_ = true;
    return true;
}

void PhysicsWorld::leaveTriggerSet(Collider& c) {
    const int i = c.childIndex_;
    c.inTriggerSet_ = false;
    c.childIndex_ = -1;
    auto it = triggerSets_.find(c.triggerCell_);
    if (it == triggerSets_.end() || it->second->at(i) != &c) return;
    TriggerSet& s = *it->second;
    // Bullet moves the last child into the gap (and drops every cached child
    // contact of the set, so the next step finds the contacts afresh).
    s.shape->removeChildShapeByIndex(i);
    s.members[static_cast<size_t>(i)] = s.members.back();
    s.members.pop_back();
    if (Collider* moved = s.at(i)) moved->childIndex_ = i;
    s.dirty = true;
    triggersDirty_ = true;
}

void PhysicsWorld::updateTriggerSet(TriggerSet& s) {
    s.dirty = false;
    // A course's worth arrived one by one: its tree is built again from the top.
    if (s.joined >= kOptimizeAfter && s.shape->getDynamicAabbTree()) s.shape->getDynamicAabbTree()->optimizeTopDown();
    s.joined = 0;
    s.shape->recalculateLocalAabb();
    if (s.members.empty()) {
        if (s.object) world_->removeCollisionObject(s.object.get());
        s.object.reset();
        return;
    }
    if (s.object) {
        world_->updateSingleAabb(s.object.get());
        return;
    }
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserPointer(&s);
    s.object->setUserIndex(kUserTriggerSet);
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.object->setActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(s.object.get(), kTrigger, kTriggerMask);
    ++staticAdded_;
}

}  // namespace physics
