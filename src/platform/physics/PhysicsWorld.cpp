#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/DynamicsWorld.h"
#include "physics/PhysicsWorldDetail.h"
#include "physics/Rigidbody.h"
#include "physics/StaticMesh.h"
#include "physics/TriggerBoxOverlap.h"
#include "physics/TriggerSets.h"

namespace physics {

using engine::Collider;
using engine::Quat;
using engine::Vec3;

namespace {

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

// A body that enters the world at rest (a course's barrel, say) sleeps once
// it has stayed at rest this long within its first kSettleWindow seconds
// awake (asleep, the window does not run), rather than after Bullet's two seconds: otherwise a course's props,
// settling where they stand, make the first two seconds of a ride cost
// several times a later step. After the window, and for a body that enters
// moving, Bullet's rule.
constexpr btScalar kSettleSeconds = 0.4f;
constexpr float kSettleWindow = 1.f;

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

int PhysicsWorld::bulletObjects() const { return world_->getNumCollisionObjects(); }
size_t PhysicsWorld::mergedColliders() const { return staticMesh_->colliders(); }
size_t PhysicsWorld::mergedTriangles() const { return staticMesh_->triangles(); }
size_t PhysicsWorld::setTriggers() const { return triggerSets_->triggers(); }

PhysicsWorld::PhysicsWorld(engine::World& w)
    : engine_(w),
      config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                             solver_.get(), config_.get())),
      staticMesh_(std::make_unique<StaticMesh>()),
      triggerSets_(std::make_unique<TriggerSets>()) {
    // Box against box goes through the trigger-set shortcut (Bullet's own
    // algorithm for every other pair).
    boxBox_ = std::make_unique<TriggerBoxOverlap::CreateFunc>(
        config_->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, boxBox_.get());
    world_->setGravity(toBt(gravity_));
    // A moving object's box in the broadphase reaches ahead of it by half its
    // size, so the lifters, hammers and the bike are filed again in its tree
    // (and tested against the others) every few steps instead of every step.
    broadphase_->setVelocityPrediction(1.f);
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
    if (c.merged_) staticMesh_->leave(c);
    if (c.inTriggerSet_) triggerSets_->leave(c);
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
        ignoreOwner(c, false);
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
    for (Collider* c : bodyTriggers_)
        if (c->body_ == &rb) ignoreOwner(*c, false);
    if (rb.body_ && rb.added_) world_->removeRigidBody(rb.body_.get());
    rb.added_ = false;
    rb.body_.reset();
    rb.compound_.reset();
    rb.colliders_.clear();
}

// A trigger riding on a body and that body's own Bullet object never make a
// pair in Bullet's narrowphase: the trigger sits on it, and nothing of its own
// body is reported. Each names the other (a new Bullet body is named again by
// its riders); either leaving the world takes the names back first.
void PhysicsWorld::ignoreOwner(Collider& c, bool ignore) {
    btRigidBody* b = c.body_ ? c.body_->body_.get() : nullptr;
    if (!b || !c.object_) return;
    c.object_->setIgnoreCollisionCheck(b, ignore);
    b->setIgnoreCollisionCheck(c.object_.get(), ignore);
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
    if (staticMesh_->dirty()) staticMesh_->rebuild(*world_);
    staticAdded_ += triggerSets_->update(*world_);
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
            staticMesh_->join(c);
            return;
        }
    }
    c.shape_ = solidStatic ? c.makeStaticShape(scale) : c.makeShape(scale);
    if (!c.shape_) {
        spdlog::warn("collider on '{}' has no shape; ignored", c.gameObject().path());
        return;
    }
    c.shape_->setUserPointer(&c);

    if (c.isTrigger && !owner && !c.followsTransform() && c.shape_->isConvex() && triggerSets_->join(c)) return;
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
    ignoreOwner(c, true);
    world_->addCollisionObject(c.object_.get(), group, mask);
    if (group == kStatic || group == kTrigger) ++staticAdded_;
}

void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    rb.dirty_ = false;
    rb.placedChain_.clear();
    Vec3 v = rb.pendingVelocity_, w = rb.pendingAngular_;
    const bool created = !rb.body_;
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
        for (Collider* c : bodyTriggers_)
            if (c->body_ == &rb) ignoreOwner(*c, true);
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
    rb.settleLeft_ = created && !rb.isKinematic && !rb.neverSleep && v == Vec3(0) && w == Vec3(0) ? kSettleWindow : 0.f;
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
    postStep(dt);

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

void PhysicsWorld::postStep(float dt) {
    for (Rigidbody* rb : bodies_) {
        if (!rb->added_ || rb->isKinematic) continue;
        btRigidBody& b = *rb->body_;
        if (!b.isActive()) continue;
        if (rb->settleLeft_ > 0.f) {
            rb->settleLeft_ -= dt;
            // Bullet counts the time the body has stayed under its sleeping
            // thresholds (0 while it moves faster).
            if (b.getDeactivationTime() > 0.f)
                b.setDeactivationTime(std::max(b.getDeactivationTime(), gDeactivationTime - kSettleSeconds));
        }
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

}  // namespace physics
