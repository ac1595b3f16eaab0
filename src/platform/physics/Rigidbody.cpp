/*
 * Ties a component's physics settings and motion to a Bullet body. Settings are kept in fields;
 * damping and constraints are then written straight to the body, while mass, kinematic state,
 * gravity and centre of mass go through the world's bodyChanged. Setters of motion and forces
 * reach the body by bulletBody(), which syncs a changed body first; getters read without syncing.
 * While the body is not in the simulation, velocities wait in the pending fields and the pose
 * comes from the transform. Bullet places a body by its centre of mass, so poses are shifted by
 * centerOfMass on the way in and out.
 */
#include "physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsWorld.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

Rigidbody::Rigidbody() = default;

// The Bullet object's user pointer leads back to this component, so a body still in the world has
// to leave before the component is gone.
Rigidbody::~Rigidbody() {
    if (inWorld_ && world_) world_->removeBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::of(world()).addBody(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->removeBody(*this);
}

// Gives the live body, or null while it is not in the simulation. Pending changes are worked off
// first, so what a caller writes lands on the body as it is after the sync.
btRigidBody* Rigidbody::bulletBody() {
    if (!inWorld_ || !world_) return nullptr;
    if (dirty_) world_->sync();
    return added_ ? body_.get() : nullptr;
}

void Rigidbody::applyDamping() {
    if (!body_) return;
    // Per-second drag as the fixed step applies it: v *= 1 - drag * dt.
    auto toBullet = [](float d) {
        const float dt = engine::Time::kFixedDelta;
        const float keep = std::clamp(1.f - std::max(0.f, d) * dt, 0.f, 1.f);
        // Bullet scales velocity by (1 - damping)^dt, so the damping that leaves keep after one
        // step is 1 - keep^(1/dt). With a step of 0.02 and a drag of 1, keep is 0.98 and the
        // damping about 0.636. Drag of 1/dt or more gives 1, a full stop; negative drag counts as
        // none.
        return keep <= 0.f ? 1.f : 1.f - std::pow(keep, 1.f / dt);
    };
    body_->setDamping(toBullet(drag), toBullet(angularDrag));
}

void Rigidbody::applyConstraints() {
    if (!body_) return;
    const int c = constraints;
    // Bullet multiplies forces and impulses by these factors, so 0 blocks an axis and 1 leaves it
    // free.
    const btVector3 lin(c & RigidbodyConstraints::FreezePositionX ? 0 : 1,
                        c & RigidbodyConstraints::FreezePositionY ? 0 : 1,
                        c & RigidbodyConstraints::FreezePositionZ ? 0 : 1);
    const btVector3 ang(c & RigidbodyConstraints::FreezeRotationX ? 0 : 1,
                        c & RigidbodyConstraints::FreezeRotationY ? 0 : 1,
                        c & RigidbodyConstraints::FreezeRotationZ ? 0 : 1);
    body_->setLinearFactor(lin);
    body_->setAngularFactor(ang);
    // A frozen axis stops at once.
    body_->setLinearVelocity(body_->getLinearVelocity() * lin);
    // The factors only hold back later pushes; spin the body already has must be removed here.
    body_->setAngularVelocity(body_->getAngularVelocity() * ang);
    if (c != RigidbodyConstraints::None) body_->activate(true);
}

void Rigidbody::setMass(float m) {
    mass = m;
    if (world_) world_->bodyChanged(*this);
}
void Rigidbody::setDrag(float d) {
    drag = d;
    applyDamping();
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag = d;
    applyDamping();
}
void Rigidbody::setKinematic(bool k) {
    if (isKinematic == k) return;
    isKinematic = k;
    if (world_) world_->bodyChanged(*this);
}
void Rigidbody::setUseGravity(bool g) {
    if (useGravity == g) return;
    useGravity = g;
    if (world_) world_->bodyChanged(*this);
}
void Rigidbody::setConstraints(int c) {
    constraints = c;
    applyConstraints();
    // Released as well as frozen, a sleeping body wakes to follow its new axes.
    if (body_) body_->activate(true);
}
void Rigidbody::setCenterOfMass(const Vec3& local) {
    // Setting the same value again costs nothing, as the world is not told of a change.
    if (local == centerOfMass) return;
    centerOfMass = local;
    if (world_) world_->bodyChanged(*this);
}

Vec3 Rigidbody::velocity() const {
    return body_ && added_ ? toGlm(body_->getLinearVelocity()) : pendingVelocity_;
}
void Rigidbody::setVelocity(const Vec3& v) {
    if (btRigidBody* b = bulletBody()) {
        // Writing a velocity does not pass through the factors in Bullet, so they are applied here
        // to keep frozen axes still.
        b->setLinearVelocity(toBt(v) * b->getLinearFactor());
        b->activate(true);
    } else {
        // Held for when there is a body; until then velocity() reads it back.
        pendingVelocity_ = v;
    }
}
Vec3 Rigidbody::angularVelocity() const {
    return body_ && added_ ? toGlm(body_->getAngularVelocity()) : pendingAngular_;
}
void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (btRigidBody* b = bulletBody()) {
        b->setAngularVelocity(toBt(w) * b->getAngularFactor());
        b->activate(true);
    } else {
        pendingAngular_ = w;
    }
}
// Linear velocity plus the spin's share at a world point: turning at 2 about y, a point 1 along x
// from the centre of mass gains -2 along z. Without a live body only the pending linear velocity
// is given.
Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    if (!body_ || !added_) return pendingVelocity_;
    const btVector3 rel = toBt(p) - body_->getCenterOfMassPosition();
    return toGlm(body_->getVelocityInLocalPoint(rel));
}

Vec3 Rigidbody::position() const {
    if (!body_ || !added_) return transform().position();
    const btTransform& t = body_->getWorldTransform();
    // Takes the turned centre of mass offset back off: with an offset of -0.5 in y, no rotation
    // and a Bullet origin at 1.5, the object stands at 2.
    return toGlm(t.getOrigin()) - toGlm(t.getRotation()) * centerOfMass;
}
Quat Rigidbody::rotation() const {
    if (!body_ || !added_) return transform().rotation();
    return toGlm(body_->getWorldTransform().getRotation());
}
Vec3 Rigidbody::worldCenterOfMass() const {
    if (!body_ || !added_) return transform().TransformPoint(centerOfMass);
    return toGlm(body_->getCenterOfMassPosition());
}

void Rigidbody::setPose(const Vec3& p, const Quat& q) {
    transform().setPosition(p);
    transform().setRotation(q);
    if (btRigidBody* b = bulletBody()) {
        // The reverse of position(): an object at 2 with an offset of -0.5 in y puts Bullet's
        // origin at 1.5.
        const btTransform pose = toBt(p + q * centerOfMass, q);
        b->setWorldTransform(pose);
        // Bullet interpolates from this second pose, so leaving the old one would show the body on
        // its way from where it was.
        b->setInterpolationWorldTransform(pose);
        b->activate(true);
        // Refreshes the body's broadphase box at once, so a query before the next step finds it in
        // its new place.
        world_->bullet().updateSingleAabb(b);
    }
    lastPos_ = transform().position();
    lastRot_ = transform().rotation();
}

void Rigidbody::ResetAt(const Vec3& p, const Quat& q) {
    setPose(p, q);
    // Cleared even when the body is live, so no older pending velocity outlasts the reset.
    pendingVelocity_ = pendingAngular_ = Vec3(0);
    if (btRigidBody* b = bulletBody()) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        // Forces added since the last step would otherwise still push the body in the next one.
        b->clearForces();
        world_->forgetContacts(b);
    }
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b) {
        // Without a body, the two modes that change velocity at once can be saved up: an impulse
        // of 10 on a mass of 2 adds 5. Force and Acceleration act over a step and are dropped.
        if (mode == ForceMode::VelocityChange) pendingVelocity_ += f;
        if (mode == ForceMode::Impulse) pendingVelocity_ += f / std::max(mass, 1e-4f);
        return;
    }
    // A kinematic body takes no forces and has an inverse mass of 0, which the division below
    // could not use.
    if (isKinematic) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
        // Dividing by the inverse mass multiplies by the mass, so the result is the same for any
        // weight: 3 on a mass of 4 becomes a force of 12, which accelerates it by 3.
        case ForceMode::Acceleration: b->applyCentralForce(toBt(f) / b->getInvMass()); break;
        case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
        case ForceMode::VelocityChange:
            // Set directly, so the linear factor has to be applied by hand; the force and impulse
            // calls above do it themselves.
            b->setLinearVelocity(b->getLinearVelocity() + toBt(f) * b->getLinearFactor());
            break;
    }
}

// Pushes at a world point, so a push off the centre of mass also turns the body. Without a live
// body the call is dropped in every mode, VelocityChange and Impulse included.
void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    b->activate(true);
    const btVector3 rel = toBt(p) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: b->applyForce(toBt(f) / b->getInvMass(), rel); break;
        case ForceMode::Impulse: b->applyImpulse(toBt(f), rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(toBt(f) / b->getInvMass(), rel); break;
    }
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(toBt(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(toBt(t)); break;
        // Inertia differs by axis, so an angular acceleration cannot be scaled by one number as
        // AddForce does with mass.
        case ForceMode::Acceleration: b->applyTorque(toBt(TorqueForAngularAcceleration(t))); break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + toBt(t) * b->getAngularFactor());
            break;
    }
}

// Pushes the body away from a centre, judged by its centre of mass alone, with strength falling
// evenly to zero at the radius.
void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!(radius > 0.f)) return;
    const Vec3 com = worldCenterOfMass();
    // Lowering the origin tilts the push upwards. It changes only the direction; distance is still
    // measured from the true centre.
    const Vec3 origin = centre - Vec3(0, upwardsModifier, 0);
    const float dist = glm::length(com - centre);
    if (dist > radius) return;
    Vec3 dir = com - origin;
    const float len = glm::length(dir);
    // With the centre of mass right at the origin there is no direction to take, so the push goes
    // straight up.
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    // At a distance of 4 in a radius of 10 the factor is 0.6, so a force of 500 pushes with 300.
    const float falloff = 1.f - dist / radius;
    AddForce(dir * (force * falloff), mode);
}

// Torque is inertia times angular acceleration. Bullet stores the inverse tensor, so it is
// inverted back here in world space.
Vec3 Rigidbody::TorqueForAngularAcceleration(const Vec3& alpha) const {
    if (!body_ || !added_ || isKinematic) return Vec3(0);
    const btMatrix3x3& invI = body_->getInvInertiaTensorWorld();
    // A body that cannot turn about some axis has a tensor with no inverse, and gets no torque.
    if (invI.determinant() == 0) return Vec3(0);
    return toGlm(invI.inverse() * toBt(alpha));
}

// A body that is not in the simulation counts as awake.
bool Rigidbody::IsSleeping() const { return body_ && added_ && !body_->isActive(); }

void Rigidbody::WakeUp() {
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

}  // namespace physics
