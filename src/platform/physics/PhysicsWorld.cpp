#include "physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/MeshRayGrid.h"
#include "physics/Rigidbody.h"

namespace physics {

using engine::Collider;
using engine::Quat;
using engine::Vec3;

namespace {

// Contacts on the merged mesh's shared edges are turned to the face normal,
// so a body sliding or landing across two triangles of one flat road feels
// one surface (as it did when that road was a box), not an edge that kicks
// it sideways. Only objects flagged for it (the merged mesh) come here.
bool smoothInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                         const btCollisionObjectWrapper* b, int partB, int indexB) {
    btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
    btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
    return true;
}

// Ray groups: solid objects accept kRay, triggers only kRayTrigger.
constexpr int kRay = 32;
constexpr int kRayTrigger = 64;

constexpr int kUserBody = 1;
constexpr int kUserCollider = 2;
constexpr int kUserStaticMesh = 3;
constexpr int kUserTriggerSet = 4;

// The side of the ground squares whose static triggers share one object.
constexpr float kTriggerCell = 128.f;

// Broadphase rebuild after a batch of resting objects: how many make a batch,
// and after how many steps they have all moved into Bullet's tree for
// resting objects (its stage count, plus one).
constexpr size_t kOptimizeAfter = 16;
constexpr int kStagesToSettle = btDbvtBroadphase::STAGECOUNT + 1;

constexpr int kStaticMask = kDynamic | kCharacter | kRay | kRayTrigger;
constexpr int kTriggerMask = kDynamic | kKinematic | kCharacter | kRayTrigger;
constexpr int kDynamicMask = kStatic | kDynamic | kKinematic | kTrigger | kCharacter | kRay | kRayTrigger;
constexpr int kKinematicMask = kDynamic | kTrigger | kCharacter | kRay | kRayTrigger;
constexpr int kCharacterMask = kStatic | kDynamic | kKinematic | kTrigger | kRay | kRayTrigger;

// World pose of a collider's shape: its object, plus the centre offset.
btTransform colliderPose(const Collider& c) {
    const engine::Transform& t = c.transform();
    const Quat r = t.rotation();
    return toBt(t.position() + r * (c.center * t.lossyScale()), r);
}

// The local poses of a transform and of every parent above it are those
// recorded (so its world pose is bit for bit the same).
template <class Link>
bool sameChain(const std::vector<Link>& chain, const engine::Transform& t) {
    const engine::Transform* at = &t;
    for (const Link& l : chain) {
        if (at != l.transform || at->localPosition() != l.position || at->localRotation() != l.rotation ||
            at->localScale() != l.scale)
            return false;
        at = at->parent();
    }
    return !chain.empty() && at == nullptr;
}

template <class Link>
void recordChain(std::vector<Link>& chain, const engine::Transform& t) {
    chain.clear();
    for (const engine::Transform* at = &t; at; at = at->parent())
        chain.push_back({at, at->localPosition(), at->localRotation(), at->localScale()});
}

bool samePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f))) &&
           std::fabs(glm::dot(qa, qb)) > 1.f - 1e-7f;
}

// Bullet keeps pools for contact manifolds and pair algorithms, 4096 of
// each by default (4.4 MB a world); a ride has a few dozen at a time, and
// past the pool Bullet takes them from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// The merged static mesh: the triangles of every collider that joined, in
// world space, in one BVH, and for each triangle the collider it came from.
struct PhysicsWorld::StaticMesh {
    std::vector<Collider*> members;    // in join order; null where one left
    std::vector<float> verts;          // x, y, z per vertex
    std::vector<int> tris;             // three vertex indices per triangle
    std::vector<Collider*> owner;      // per triangle
    std::vector<std::pair<size_t, size_t>> ranges;  // per member built: its first triangle, count
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges;  // which edges are inside the surface
    std::unique_ptr<btCollisionObject> object;
    MeshRayGrid grid;  // short rays find their triangles here
    bool dirty = false;

    Collider* at(int triangle) const {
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
    std::vector<Collider*> members;  // per child
    size_t joined = 0;               // since the last update
    bool dirty = false;

    Collider* at(int child) const {
        return child >= 0 && child < static_cast<int>(members.size()) ? members[static_cast<size_t>(child)] : nullptr;
    }
};

size_t PhysicsWorld::setTriggers() const {
    size_t n = 0;
    for (const auto& [cell, s] : triggerSets_) n += s->members.size();
    return n;
}

size_t PhysicsWorld::mergedColliders() const {
    return staticMesh_ ? static_cast<size_t>(std::count_if(staticMesh_->members.begin(), staticMesh_->members.end(),
                                                           [](Collider* c) { return c != nullptr; }))
                       : 0;
}

size_t PhysicsWorld::mergedTriangles() const { return staticMesh_ ? staticMesh_->owner.size() : 0; }

int PhysicsWorld::bulletObjects() const { return world_->getNumCollisionObjects(); }

const std::string& RaycastHit::tag() const {
    static const std::string none;
    return collider ? collider->tag() : none;
}

PhysicsWorld::PhysicsWorld(engine::World& w)
    : engine_(w),
      config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      staticMesh_(std::make_unique<StaticMesh>()) {
    world_->setGravity(toBt(gravity_));
    // Only moving objects need their bounds refreshed every step.
    world_->setForceUpdateAllAabbs(false);
    world_->setInternalTickCallback(
        [](btDynamicsWorld* bw, btScalar dt) {
            static_cast<PhysicsWorld*>(bw->getWorldUserInfo())->runStepActions(float(dt));
        },
        this, /*isPreTick=*/true);
}

void PhysicsWorld::runStepActions(float dt) {
    if (stepActions_.empty()) return;
    const auto t0 = std::chrono::steady_clock::now();
    runningActions_ = true;
    for (size_t i = 0; i < stepActions_.size(); ++i)
        if (StepAction* a = stepActions_[i]) a->physicsStep(dt);
    runningActions_ = false;
    std::erase(stepActions_, nullptr);
    stepActionTime += std::chrono::steady_clock::now() - t0;
}

void PhysicsWorld::addStepAction(StepAction& a) {
    if (std::find(stepActions_.begin(), stepActions_.end(), &a) == stepActions_.end()) stepActions_.push_back(&a);
}

void PhysicsWorld::removeStepAction(StepAction& a) {
    auto it = std::find(stepActions_.begin(), stepActions_.end(), &a);
    if (it == stepActions_.end()) return;
    if (runningActions_)
        *it = nullptr;
    else
        stepActions_.erase(it);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave first; anything left is taken out here.
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
        world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
}

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (Rigidbody* rb : bodies_)
        if (rb->body_ && rb->useGravity) rb->body_->setGravity(toBt(g));
}

// ----------------------------------------------------------- registration

void PhysicsWorld::addCollider(Collider& c) {
    if (c.inWorld_) return;
    c.inWorld_ = true;
    c.pending_ = true;
    pendingColliders_.emplace_back(&c);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.inWorld_) return;
    c.inWorld_ = false;
    c.pending_ = false;
    releaseCollider(c);
    dropPairsOf(c.id_);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.inWorld_) return;
    rb.inWorld_ = true;
    rb.world_ = this;
    rb.dirty_ = true;
    rb.lastPos_ = rb.transform().position();
    rb.lastRot_ = rb.transform().rotation();
    pendingBodies_.emplace_back(&rb);
    bodies_.push_back(&rb);
    // Colliders already in the world below this body now belong to it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
        if (c->inWorld_ && !c->pending_ && c->body_ != &rb) {
            releaseCollider(*c);
            c->pending_ = true;
            pendingColliders_.emplace_back(c);
        }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (!rb.inWorld_) return;
    rb.inWorld_ = false;
    std::erase(bodies_, &rb);
    // Its colliders fall back to static ones (or a body further up), unless
    // they are leaving too.
    std::vector<Collider*> orphans = rb.colliders_;
    releaseBody(rb);
    for (Collider* c : orphans) {
        c->body_ = nullptr;
        c->childIndex_ = -1;
        if (c->inWorld_ && !c->pending_) {
            c->pending_ = true;
            pendingColliders_.emplace_back(c);
        }
    }
    const std::vector<Collider*> riders = bodyTriggers_;
    for (Collider* c : riders)
        if (c->body_ == &rb) {
            releaseCollider(*c);
            if (c->inWorld_) {
                c->pending_ = true;
                pendingColliders_.emplace_back(c);
            }
        }
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    if (!rb.inWorld_ || rb.dirty_) return;
    rb.dirty_ = true;
    pendingBodies_.emplace_back(&rb);
}

// ----------------------------------------------------------- Bullet objects

void PhysicsWorld::releaseCollider(Collider& c) {
    if (c.merged_) leaveStaticMesh(c);
    if (c.inTriggerSet_) leaveTriggerSet(c);
    if (Rigidbody* rb = c.body_; rb && !c.object_) {
        std::erase(rb->colliders_, &c);
        if (rb->compound_ && c.shape_) rb->compound_->removeChildShape(c.shape_.get());
        c.body_ = nullptr;
        c.childIndex_ = -1;
        bodyChanged(*rb);
        if (rb->colliders_.empty() && rb->added_) {
            world_->removeRigidBody(rb->body_.get());
            rb->added_ = false;
        }
    }
    if (c.object_) {
        world_->removeCollisionObject(c.object_.get());
        c.object_.reset();
        std::erase(movers_, &c);
        std::erase(bodyTriggers_, &c);
        c.body_ = nullptr;
    }
    c.shape_.reset();
    c.meshData_.reset();
}

void PhysicsWorld::releaseBody(Rigidbody& rb) {
    if (rb.body_ && rb.added_) world_->removeRigidBody(rb.body_.get());
    rb.added_ = false;
    rb.body_.reset();
    rb.compound_.reset();
    rb.colliders_.clear();
}

void PhysicsWorld::sync() {
    if (stepping_) return;
    if (!pendingColliders_.empty()) {
        auto batch = std::move(pendingColliders_);
        pendingColliders_.clear();
        for (auto& r : batch)
            if (Collider* c = r.get(); c && c->inWorld_ && c->pending_) buildCollider(*c);
    }
    if (!pendingBodies_.empty()) {
        auto batch = std::move(pendingBodies_);
        pendingBodies_.clear();
        for (auto& r : batch)
            if (Rigidbody* rb = r.get(); rb && rb->inWorld_ && rb->dirty_) rebuildBody(*rb);
    }
    if (staticMesh_->dirty) rebuildStaticMesh();
    if (triggersDirty_) {
        triggersDirty_ = false;
        for (auto& [cell, s] : triggerSets_)
            if (s->dirty) updateTriggerSet(*s);
    }
    // Many objects that never move arrived (a course was built). Bullet's
    // broadphase files them into its tree for resting objects one at a time,
    // a step or two after they arrive, which leaves a lopsided tree that
    // every ray walks deep into; once they have settled there, the trees are
    // built again from the top. A handful (a few pieces shown or hidden) is
    // not worth it.
    if (staticAdded_ >= kOptimizeAfter) {
        staticAdded_ = 0;
        optimizeIn_ = kStagesToSettle;
    }
}

// ------------------------------------------------------ merged static mesh

void PhysicsWorld::joinStaticMesh(Collider& c) {
    c.merged_ = true;
    staticMesh_->members.push_back(&c);
    staticMesh_->dirty = true;
}

void PhysicsWorld::leaveStaticMesh(Collider& c) {
    c.merged_ = false;
    StaticMesh& m = *staticMesh_;
    for (size_t i = 0; i < m.members.size(); ++i) {
        if (m.members[i] != &c) continue;
        m.members[i] = nullptr;
        // Its triangles stay until the rebuild (at the next sync, never
        // inside a step) but no longer name it.
        if (i < m.ranges.size())
            std::fill_n(m.owner.begin() + static_cast<long>(m.ranges[i].first), m.ranges[i].second, nullptr);
    }
    m.dirty = true;
}

void PhysicsWorld::rebuildStaticMesh() {
    const auto started = std::chrono::steady_clock::now();
    StaticMesh& m = *staticMesh_;
    m.dirty = false;
    if (m.object) {
        world_->removeCollisionObject(m.object.get());
        m.object.reset();
    }
    m.grid.clear();
    m.shape.reset();
    m.arrays.reset();
    std::erase(m.members, nullptr);
    m.verts.clear();
    m.tris.clear();
    m.owner.clear();
    m.ranges.clear();
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;
    for (Collider* c : m.members) {
        verts.clear();
        tris.clear();
        c->staticTriangles(c->transform().lossyScale(), verts, tris);
        const btTransform pose = colliderPose(*c);
        const int base = static_cast<int>(m.verts.size() / 3);
        for (const Vec3& v : verts) {
            const btVector3 w = pose(toBt(v));
            m.verts.insert(m.verts.end(), {float(w.x()), float(w.y()), float(w.z())});
        }
        for (uint32_t i : tris) m.tris.push_back(base + static_cast<int>(i));
        m.ranges.emplace_back(m.owner.size(), tris.size() / 3);
        m.owner.insert(m.owner.end(), tris.size() / 3, c);
    }
    if (m.owner.empty()) return;
    m.arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.owner.size()), m.tris.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m.verts.size() / 3), m.verts.data(), 3 * static_cast<int>(sizeof(float)));
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.arrays.get(), true);
    m.grid.build(m.verts, m.tris, *m.shape);
    m.edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(m.shape.get(), m.edges.get());
    gContactAddedCallback = smoothInternalEdges;
    m.object = std::make_unique<btCollisionObject>();
    m.object->setCollisionShape(m.shape.get());
    m.object->setUserPointer(&m);
    m.object->setUserIndex(kUserStaticMesh);
    m.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m.object->setActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(m.object.get(), kStatic, kStaticMask);
    spdlog::info("physics: {} static colliders merged into one mesh of {} triangles in {:.2f} ms", m.members.size(),
                 m.owner.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

// ------------------------------------------------------------ trigger set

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

void PhysicsWorld::buildCollider(Collider& c) {
    c.pending_ = false;
    Rigidbody* owner = nullptr;
    for (const engine::Transform* t = &c.transform(); t && !owner; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->inWorld_) owner = rb;

    const Vec3 scale = c.transform().lossyScale();
    const bool solidStatic = !owner && !c.isTrigger && !c.followsTransform();
    if (solidStatic && c.mergeStatic) {
        std::vector<Vec3> verts;
        std::vector<uint32_t> tris;
        if (c.staticTriangles(scale, verts, tris)) {
            joinStaticMesh(c);
            return;
        }
    }
    c.shape_ = solidStatic ? c.makeStaticShape(scale) : c.makeShape(scale);
    if (!c.shape_) {
        spdlog::warn("collider on '{}' has no shape; ignored", c.gameObject().path());
        return;
    }
    c.shape_->setUserPointer(&c);

    if (c.isTrigger && !owner && !c.followsTransform() && c.shape_->isConvex() && joinTriggerSet(c)) return;
    if (!c.isTrigger && !c.followsTransform() && owner) {
        c.body_ = owner;
        owner->colliders_.push_back(&c);
        bodyChanged(*owner);
        return;
    }

    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape_.get());
    obj->setUserPointer(&c);
    obj->setUserIndex(kUserCollider);
    obj->setWorldTransform(colliderPose(c));
    int group = kStatic, mask = kStaticMask;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.followsTransform()) {
        group = kCharacter;
        mask = kCharacterMask;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        obj->setActivationState(DISABLE_DEACTIVATION);
        movers_.push_back(&c);
    } else if (c.isTrigger) {
        group = kTrigger;
        mask = kTriggerMask;
        if (owner) {
            c.body_ = owner;
            flags = btCollisionObject::CF_KINEMATIC_OBJECT;
            obj->setActivationState(DISABLE_DEACTIVATION);
            bodyTriggers_.push_back(&c);
        } else {
            obj->setActivationState(ISLAND_SLEEPING);
        }
    } else {
        obj->setActivationState(ISLAND_SLEEPING);
    }
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    c.object_ = std::move(obj);
    world_->addCollisionObject(c.object_.get(), group, mask);
    if (group == kStatic || group == kTrigger) ++staticAdded_;
}

void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    rb.dirty_ = false;
    rb.placedChain_.clear();
    Vec3 v = rb.pendingVelocity_, w = rb.pendingAngular_;
    if (rb.body_) {
        v = toGlm(rb.body_->getLinearVelocity());
        w = toGlm(rb.body_->getAngularVelocity());
        if (rb.added_) world_->removeRigidBody(rb.body_.get());
        rb.added_ = false;
    }
    if (rb.colliders_.empty()) {
        rb.pendingVelocity_ = v;
        rb.pendingAngular_ = w;
        return;
    }
    const engine::Transform& t = rb.transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    const Quat inv = glm::inverse(rot);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb.colliders_.size()));
    for (size_t i = 0; i < rb.colliders_.size(); ++i) {
        Collider* c = rb.colliders_[i];
        const engine::Transform& ct = c->transform();
        const Quat cr = ct.rotation();
        const Vec3 cp = ct.position() + cr * (c->center * ct.lossyScale());
        const Vec3 rel = inv * (cp - pos) - rb.centerOfMass;
        compound->addChildShape(toBt(rel, inv * cr), c->shape_.get());
        c->childIndex_ = static_cast<int>(i);
    }
    const float mass = rb.isKinematic ? 0.f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) compound->calculateLocalInertia(mass, inertia);
    const btTransform pose = toBt(pos + rot * rb.centerOfMass, rot);
    if (!rb.body_) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, compound.get(), inertia);
        ci.m_startWorldTransform = pose;
        ci.m_friction = 0.6f;
        ci.m_restitution = 0.f;
        rb.body_ = std::make_unique<btRigidBody>(ci);
        rb.body_->setUserPointer(&rb);
        rb.body_->setUserIndex(kUserBody);
    } else {
        rb.body_->setCollisionShape(compound.get());
        rb.body_->setMassProps(mass, inertia);
        rb.body_->setWorldTransform(pose);
        rb.body_->setInterpolationWorldTransform(pose);
    }
    rb.compound_ = std::move(compound);
    btRigidBody& b = *rb.body_;
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.setCollisionFlags(flags);
    b.setFlags(rb.useGravity ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                             : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    b.updateInertiaTensor();
    const int group = rb.isKinematic ? kKinematic : kDynamic;
    const int mask = rb.isKinematic ? kKinematicMask : kDynamicMask;
    world_->addRigidBody(&b, group, mask);
    rb.added_ = true;
    b.setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
    if (rb.isKinematic || rb.neverSleep) b.setActivationState(DISABLE_DEACTIVATION);
    else b.forceActivationState(ACTIVE_TAG);
    rb.applyDamping();
    if (!rb.isKinematic) {
        b.setLinearVelocity(toBt(v));
        b.setAngularVelocity(toBt(w));
    }
    rb.applyConstraints();
    rb.lastPos_ = pos;
    rb.lastRot_ = rot;
    rb.pendingVelocity_ = Vec3(0);
    rb.pendingAngular_ = Vec3(0);
}

void PhysicsWorld::forgetContacts(btCollisionObject* obj) {
    if (!obj || !obj->getBroadphaseHandle()) return;
    world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
        obj->getBroadphaseHandle(), dispatcher_.get());
    solver_->reset();
}

// ----------------------------------------------------------------- stepping

void PhysicsWorld::fixedStep(engine::World&, float dt) {
    const auto start = std::chrono::steady_clock::now();
    struct Tally {
        std::chrono::steady_clock::time_point from;
        std::chrono::nanoseconds& into;
        ~Tally() { into += std::chrono::steady_clock::now() - from; }
    } tally{start, systemTime};
    sync();
    preStep(dt);
    stepping_ = true;
    const auto t0 = std::chrono::steady_clock::now();
    world_->stepSimulation(dt, 0, dt);
    bulletTime += std::chrono::steady_clock::now() - t0;
    stepping_ = false;
    ++steps;
    if (optimizeIn_ > 0 && --optimizeIn_ == 0) broadphase_->optimize();
    postStep();

    // This step's touches against the pairs of the last one (both sorted by
    // (a, b)): new ones enter, missing ones leave, the rest go on.
    collectContacts(touches_);
    std::vector<Pair> entered, left;
    nextPairs_.clear();
    auto fill = [](Pair& p, const Touch& t) {
        p.a = t.a;
        p.b = t.b;
        p.point = t.point;
        p.normal = t.normal;
        p.trigger = t.trigger;
    };
    size_t j = 0;
    for (const Touch& t : touches_) {
        while (j < pairs_.size() && (pairs_[j].a != t.a ? pairs_[j].a < t.a : pairs_[j].b < t.b))
            left.push_back(std::move(pairs_[j++]));
        if (j < pairs_.size() && pairs_[j].a == t.a && pairs_[j].b == t.b) {
            Pair& p = nextPairs_.emplace_back(std::move(pairs_[j++]));
            fill(p, t);
            continue;
        }
        Pair p;
        fill(p, t);
        p.ca = t.ca;
        p.cb = t.cb;
        entered.push_back(p);
        nextPairs_.push_back(std::move(p));
    }
    while (j < pairs_.size()) left.push_back(std::move(pairs_[j++]));
    std::swap(pairs_, nextPairs_);
    if (!entered.empty() || !left.empty()) deliver(entered, left);
}

void PhysicsWorld::preStep(float) {
    for (Rigidbody* rb : bodies_) {
        if (!rb->added_) continue;
        const engine::Transform& t = rb->transform();
        btRigidBody& b = *rb->body_;
        if (rb->isKinematic) {
            if (sameChain(rb->placedChain_, t)) {
                // At rest: Bullet need not look at it (its velocity, its
                // bounds) until it moves again.
                if (b.getActivationState() != ISLAND_SLEEPING) {
                    b.setLinearVelocity(btVector3(0, 0, 0));
                    b.setAngularVelocity(btVector3(0, 0, 0));
                    b.setInterpolationWorldTransform(b.getWorldTransform());
                    b.forceActivationState(ISLAND_SLEEPING);
                }
                continue;
            }
            recordChain(rb->placedChain_, t);
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            if (b.getActivationState() == ISLAND_SLEEPING) b.forceActivationState(DISABLE_DEACTIVATION);
            b.setWorldTransform(toBt(p + q * rb->centerOfMass, q));
            rb->lastPos_ = p;
            rb->lastRot_ = q;
            continue;
        }
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (!samePose(p, q, rb->lastPos_, rb->lastRot_)) {
            // Moved by game code since the last step: the body goes there.
            const btTransform pose = toBt(p + q * rb->centerOfMass, q);
            b.setWorldTransform(pose);
            b.setInterpolationWorldTransform(pose);
            b.activate(true);
            world_->updateSingleAabb(&b);
        }
        rb->lastPos_ = p;
        rb->lastRot_ = q;
    }
    // Their bounds follow at once, so rays cast inside the step (the bikes'
    // wheels) find them where they are.
    for (Collider* c : movers_) {
        c->object_->setWorldTransform(colliderPose(*c));
        world_->updateSingleAabb(c->object_.get());
    }
    for (Collider* c : bodyTriggers_) c->object_->setWorldTransform(colliderPose(*c));
}

void PhysicsWorld::postStep() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->added_ || rb->isKinematic) continue;
        btRigidBody& b = *rb->body_;
        if (!b.isActive()) continue;
        const btTransform& pose = b.getWorldTransform();
        const Quat q = toGlm(pose.getRotation());
        const Vec3 p = toGlm(pose.getOrigin()) - q * rb->centerOfMass;
        engine::Transform& t = rb->transform();
        t.setPosition(p);
        t.setRotation(q);
        rb->lastPos_ = t.position();
        rb->lastRot_ = t.rotation();
    }
}

// ----------------------------------------------------------------- contacts

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kUserCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kUserStaticMesh) return static_cast<const StaticMesh*>(o->getUserPointer())->at(childIndex);
    if (o->getUserIndex() == kUserTriggerSet) return static_cast<const TriggerSet*>(o->getUserPointer())->at(childIndex);
    if (o->getUserIndex() == kUserBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        if (rb->colliders_.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->colliders_.size())) childIndex = 0;
        return rb->colliders_[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

void PhysicsWorld::collectContacts(std::vector<Touch>& out) {
    out.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int k = m->getNumContacts();
        if (k == 0) continue;
        for (int j = 0; j < k; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0.f) continue;
            Collider* c0 = colliderOf(m->getBody0(), pt.m_index0);
            Collider* c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->inWorld_ || !c1->inWorld_) continue;
            Touch p;
            const bool swap = c1->id_ < c0->id_;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            p.a = a->id_;
            p.b = b->id_;
            p.ca = a;
            p.cb = b;
            p.trigger = a->isTrigger || b->isTrigger;
            p.point = toGlm(pt.getPositionWorldOnB());
            // Bullet's normal is on body1 pointing towards body0.
            const Vec3 nrm = toGlm(pt.m_normalWorldOnB);
            p.normal = swap ? -nrm : nrm;
            out.push_back(p);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Touch& x, const Touch& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
              out.end());
}

void PhysicsWorld::dropPairsOf(uint64_t id) {
    std::erase_if(pairs_, [id](const Pair& p) { return p.a == id || p.b == id; });
}

namespace {

// Components that hear about a collider's contacts: those of its object and,
// when the body sits on another object, those of the body's object.
std::vector<engine::Ref<engine::Component>> listeners(Collider& c) {
    std::vector<engine::Ref<engine::Component>> out;
    auto addAll = [&](engine::GameObject& go) {
        for (auto& comp : go.components()) out.emplace_back(comp.get());
    };
    addAll(c.gameObject());
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        addAll(rb->gameObject());
    return out;
}

bool present(const engine::Ref<Collider>& c) {
    Collider* p = c.get();
    return p && p->isActiveAndEnabled();
}

Vec3 velocityAt(Collider& c, const Vec3& point) {
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? rb->GetPointVelocity(point) : Vec3(0);
}

}  // namespace

void PhysicsWorld::deliver(const std::vector<Pair>& entered, const std::vector<Pair>& left) {
    enum class Kind { Enter, Exit, Collide };
    auto send = [&](const Pair& p, Kind kind) {
        for (int side = 0; side < 2; ++side) {
            const engine::Ref<Collider>& self = side == 0 ? p.ca : p.cb;
            const engine::Ref<Collider>& other = side == 0 ? p.cb : p.ca;
            if (!present(self) || !present(other)) return;
            for (auto& r : listeners(*self.get())) {
                if (!present(self) || !present(other)) return;
                engine::Component* comp = r.get();
                if (!comp || !comp->isActiveAndEnabled()) continue;
                switch (kind) {
                    case Kind::Enter: comp->OnTriggerEnter(*other.get()); break;
                    case Kind::Exit: comp->OnTriggerExit(*other.get()); break;
                    case Kind::Collide: {
                        engine::Collision col;
                        col.collider = other.get();
                        col.rigidbody = other->attachedRigidbody();
                        col.point = p.point;
                        col.normal = side == 0 ? p.normal : -p.normal;
                        col.relativeVelocity =
                            velocityAt(*other.get(), p.point) - velocityAt(*self.get(), p.point);
                        comp->OnCollisionEnter(col);
                        break;
                    }
                }
            }
        }
    };
    for (const Pair& p : left)
        if (p.trigger) send(p, Kind::Exit);
    for (const Pair& p : entered) send(p, p.trigger ? Kind::Enter : Kind::Collide);
}

// -------------------------------------------------------------------- rays

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ign)
        : ClosestRayResultCallback(from, to), ignore(ign) {}
    const btCollisionObject* ignore;
    const btCollisionObject* byGrid = nullptr;  // tried apart from Bullet's walk
    int childIndex = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (ignore && proxy->m_clientObject == ignore) return false;
        if (byGrid && proxy->m_clientObject == byGrid) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

// A ray's test of the merged mesh's triangles, reporting as Bullet's own
// walk of a triangle mesh does.
struct MeshRay : btTriangleRaycastCallback {
    MeshRay(const btVector3& from, const btVector3& to, RayCallback& cb, const btCollisionObject& object)
        : btTriangleRaycastCallback(from, to, cb.m_flags), result(cb), object(object) {
        m_hitFraction = cb.m_closestHitFraction;
    }
    RayCallback& result;
    const btCollisionObject& object;
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        const btVector3 normalWorld = object.getWorldTransform().getBasis() * normal;
        btCollisionWorld::LocalRayResult r(&object, &info, normalWorld, fraction);
        return result.addSingleResult(r, true);
    }
};
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const RayQuery& q) {
    sync();
    const float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0.f)) return false;
    const Vec3 dir = direction / len;
    const float dist = std::min(maxDistance, 1e6f);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * dist);
    RayCallback cb(from, to, q.ignore);
    cb.m_collisionFilterGroup = q.hitTriggers ? kRayTrigger : kRay;
    cb.m_collisionFilterMask = q.mask | (q.hitTriggers ? kTrigger : 0);
    // A short ray tries the merged mesh's few triangles near it itself; the
    // rest of the world is Bullet's.
    StaticMesh& mesh = *staticMesh_;
    btCollisionObject* meshObject = mesh.object.get();
    // (The mesh is built in world space: its object never moves.)
    const bool byGrid = meshObject && meshObject->getBroadphaseHandle() &&
                        meshObject->getWorldTransform() == btTransform::getIdentity() &&
                        cb.needsCollision(meshObject->getBroadphaseHandle()) &&
                        mesh.grid.candidates(from, to, rayTriangles_);
    if (byGrid) cb.byGrid = meshObject;
    world_->rayTest(from, to, cb);
    if (byGrid && !rayTriangles_.empty()) {
        MeshRay test(from, to, cb, *meshObject);
        btVector3 corners[3];
        for (int t : rayTriangles_) {
            mesh.grid.corners(t, corners);
            test.processTriangle(corners, 0, t);
        }
    }
    if (!cb.hasHit()) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld.normalized());
    if (glm::dot(hit.normal, dir) > 0.f) hit.normal = -hit.normal;  // faces the ray
    hit.distance = float(cb.m_closestHitFraction) * dist;
    hit.object = cb.m_collisionObject;
    const int kind = cb.m_collisionObject->getUserIndex();
    const int child = kind == kUserBody || kind == kUserStaticMesh || kind == kUserTriggerSet ? cb.childIndex : -1;
    hit.collider = colliderOf(cb.m_collisionObject, child);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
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
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};
}  // namespace

bool PhysicsWorld::Sweep(const btConvexShape& shape, const Vec3& from, const Vec3& to,
                         const Quat& rotation, RaycastHit& hit, const RayQuery& q) {
    sync();
    const float dist = glm::length(to - from);
    if (dist < 1e-9f) return false;
    const btTransform a = toBt(from, rotation), b = toBt(to, rotation);
    SweepCallback cb(a.getOrigin(), b.getOrigin(), q.ignore);
    cb.m_collisionFilterGroup = q.hitTriggers ? kRayTrigger : kRay;
    cb.m_collisionFilterMask = q.mask | (q.hitTriggers ? kTrigger : 0);
    world_->convexSweepTest(&shape, a, b, cb);
    if (!cb.hasHit()) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld.normalized());
    hit.distance = float(cb.m_closestHitFraction) * dist;
    hit.object = cb.m_hitCollisionObject;
    const int kind = cb.m_hitCollisionObject->getUserIndex();
    const bool merged = kind == kUserStaticMesh || kind == kUserTriggerSet;
    hit.collider = colliderOf(cb.m_hitCollisionObject, merged ? cb.triangle : -1);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      const RayQuery& q) {
    return PhysicsWorld::of(engine::World::current()).Raycast(origin, direction, maxDistance, hit, q);
}

Vec3 Physics::gravity() { return PhysicsWorld::of(engine::World::current()).gravity(); }

}  // namespace physics
