#include "physics/TriggerSets.h"

#include <cmath>

#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"

namespace physics {

using engine::Collider;

namespace {

// The side of the ground squares whose static triggers share one object.
constexpr float kTriggerCell = 128.f;

}  // namespace

struct TriggerSets::Set {
    std::unique_ptr<btCompoundShape> shape = std::make_unique<btCompoundShape>(true);
    std::unique_ptr<btCollisionObject> object;
    std::vector<Collider*> members;  // per child
    size_t joined = 0;               // since the last update
    bool dirty = false;

    Collider* at(int child) const {
        return child >= 0 && child < static_cast<int>(members.size()) ? members[static_cast<size_t>(child)] : nullptr;
    }
};

TriggerSets::TriggerSets() = default;
TriggerSets::~TriggerSets() = default;

Collider* TriggerSets::at(const btCollisionObject& set, int child) {
    return static_cast<const Set*>(set.getUserPointer())->at(child);
}

size_t TriggerSets::triggers() const {
    size_t n = 0;
    for (const auto& [cell, s] : sets_) n += s->members.size();
    return n;
}

bool TriggerSets::join(Collider& c) {
    const btTransform pose = colliderPose(c);
    btVector3 lo, hi;
    c.shape_->getAabb(pose, lo, hi);
    // A trigger as big as a set (a catch volume under the whole course)
    // keeps its own object.
    if (hi.x() - lo.x() > kTriggerCell || hi.z() - lo.z() > kTriggerCell) return false;
    const auto cellOf = [](btScalar v) { return static_cast<int64_t>(std::floor(float(v) / kTriggerCell)); };
    const int64_t cell = cellOf((lo.x() + hi.x()) * 0.5f) * (int64_t(1) << 32) + cellOf((lo.z() + hi.z()) * 0.5f);
    std::unique_ptr<Set>& slot = sets_[cell];
    if (!slot) slot = std::make_unique<Set>();
    Set& s = *slot;
    c.inTriggerSet_ = true;
    c.triggerCell_ = cell;
    c.childIndex_ = static_cast<int>(s.members.size());
    s.shape->addChildShape(pose, c.shape_.get());
    s.members.push_back(&c);
    ++s.joined;
    s.dirty = true;
    dirty_ = true;
    return true;
}

void TriggerSets::leave(Collider& c) {
    const int i = c.childIndex_;
    c.inTriggerSet_ = false;
    c.childIndex_ = -1;
    auto it = sets_.find(c.triggerCell_);
    if (it == sets_.end() || it->second->at(i) != &c) return;
    Set& s = *it->second;
    // Bullet moves the last child into the gap (and drops every cached child
    // contact of the set, so the next step finds the contacts afresh).
    s.shape->removeChildShapeByIndex(i);
    s.members[static_cast<size_t>(i)] = s.members.back();
    s.members.pop_back();
    if (Collider* moved = s.at(i)) moved->childIndex_ = i;
    s.dirty = true;
    dirty_ = true;
}

size_t TriggerSets::update(btCollisionWorld& world) {
    if (!dirty_) return 0;
    dirty_ = false;
    size_t added = 0;
    for (auto& [cell, slot] : sets_) {
        Set& s = *slot;
        if (!s.dirty) continue;
        s.dirty = false;
        // A course's worth arrived one by one: its tree is built again from the top.
        if (s.joined >= kOptimizeAfter && s.shape->getDynamicAabbTree())
            s.shape->getDynamicAabbTree()->optimizeTopDown();
        s.joined = 0;
        s.shape->recalculateLocalAabb();
        if (s.members.empty()) {
            if (s.object) world.removeCollisionObject(s.object.get());
            s.object.reset();
            continue;
        }
        if (s.object) {
            world.updateSingleAabb(s.object.get());
            continue;
        }
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.object->setUserPointer(&s);
        s.object->setUserIndex(kUserTriggerSet);
        s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        s.object->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(s.object.get(), kTrigger, kTriggerMask);
        ++added;
    }
    return added;
}

}  // namespace physics
