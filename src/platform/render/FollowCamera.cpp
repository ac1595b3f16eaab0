#include "render/FollowCamera.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "render/InterpolatedPose.h"

namespace render {

using engine::Vec3;

namespace {

// One frame of "close the gap to `want` at k per second" for a `want` that
// moved steadily from `wantBefore` over the frame: the exact solution, so the
// path does not depend on how the time is cut into frames. A want that
// jumped (faster than any ride) eases over from where it landed.
Vec3 follow(const Vec3& x, const Vec3& wantBefore, const Vec3& want, float k, float dt) {
    if (dt <= 0.f) return x;
    const float e = std::exp(-k * dt);
    if (glm::length(want - wantBefore) > 100.f * dt) return want + (x - want) * e;
    const Vec3 lead = (want - wantBefore) / (k * dt);  // how far a steady chase trails its target
    return want - lead + (x - wantBefore + lead) * e;
}

float smoothstep01(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

}  // namespace

Vec3 FollowCamera::heading(const Vec3& fwd) {
    // Nose straight up or down (a loop, a flip): keep the heading it had.
    const Vec3 f(fwd.x, 0.f, fwd.z);
    if (glm::length(f) > 0.25f) heading_ = glm::normalize(f);
    return heading_;
}

Vec3 FollowCamera::desiredPosition(const Vec3& p, const Vec3& fwd) const {
    Vec3 f(fwd.x, 0.f, fwd.z);
    f = glm::length(f) > 0.25f ? glm::normalize(f) : heading_;
    const Vec3 right(f.z, 0.f, -f.x);
    return p + right * offset.x + Vec3(0, offset.y, 0) + f * offset.z;
}

InterpolatedPose& FollowCamera::poseOf(engine::GameObject& go) { return InterpolatedPose::on(go, pose_); }

FollowCamera::Target FollowCamera::readTarget(float dt) {
    Target t;
    engine::GameObject* go = target.get();
    const InterpolatedPose& pose = poseOf(*go);
    t.position = pose.position();
    t.forward = pose.rotation() * Vec3(0, 0, 1);
    if (auto* rb = go->GetComponent<physics::Rigidbody>())
        t.speed = glm::length(rb->velocity());
    else if (dt > 0.f && placed_)
        t.speed = glm::length(t.position - lastTargetPos_) / dt;
    lastTargetPos_ = t.position;
    return t;
}

float FollowCamera::wantedFov(float speed) const {
    const float top = topFovSpeed > 0.f ? topFovSpeed : 28.f;
    return baseFieldOfView + (topFieldOfView - baseFieldOfView) * smoothstep01(speed / top);
}

float FollowCamera::clearTo(const Vec3& from, const Vec3& to) {
    const float full = glm::length(to - from);
    auto* physics = world().findSystem<physics::PhysicsWorld>();
    if (!physics || full < 1e-3f) return full;
    physics::RayQuery q;
    q.mask = physics::kStatic | physics::kKinematic;  // the course, not loose barrels or a rag-doll
    if (engine::GameObject* go = target.get())
        if (auto* rb = go->GetComponent<physics::Rigidbody>()) q.ignore = rb->bulletBody();
    const btSphereShape sphere(std::max(clipRadius, 0.01f));
    physics::RaycastHit hit;
    if (!physics->Sweep(sphere, from, to, engine::Quat(1.f, 0.f, 0.f, 0.f), hit, q)) return full;
    return std::clamp(hit.distance, 0.f, full);
}

void FollowCamera::place(const Vec3& eye) {
    transform().setPosition(eye);
    Vec3 look = aim_;
    if (shakeLeft_ > 0.f) {
        const float a = shakeAmount();
        const double s = shakeClock_;
        const Vec3 n(static_cast<float>(std::sin(s * 71.0) * 0.6 + std::sin(s * 113.0 + 1.3) * 0.4),
                     static_cast<float>(std::sin(s * 89.0 + 2.1) * 0.6 + std::sin(s * 131.0 + 0.4) * 0.4),
                     static_cast<float>(std::sin(s * 97.0 + 4.2) * 0.6 + std::sin(s * 127.0 + 2.9) * 0.4));
        transform().setPosition(eye + n * a);
        look += Vec3(n.y, n.z, n.x) * (a * 0.5f);
    }
    if (glm::length(look - transform().position()) > 1e-3f) transform().LookAt(look);
    if (auto* cam = gameObject().GetComponent<Camera>()) cam->fieldOfView = fov_;
}

void FollowCamera::unseen() {
    // Nothing to place; but the target keeps its drawn pose, and the physics
    // world is brought up to date where the sweep would have done it, so
    // colliders and bodies made since the last step join Bullet at the same
    // moment whether the frames are seen or not.
    if (engine::GameObject* go = target.get()) poseOf(*go);
    if (auto* physics = world().findSystem<physics::PhysicsWorld>()) physics->sync();
}

void FollowCamera::snap() {
    engine::GameObject* go = target.get();
    if (!go) return;
    poseOf(*go).snap();
    placed_ = false;
    if (!world().presenting()) {
        unseen();
        return;
    }
    const Target t = readTarget(0.f);
    heading(t.forward);
    eye_ = lastWant_ = desiredPosition(t.position, t.forward);
    aim_ = lastAimWant_ = t.position + lookOffset;
    fov_ = wantedFov(t.speed);
    clear_ = clearTo(aim_, eye_);
    pull_ = glm::length(eye_ - aim_) - clear_;
    placed_ = true;
    place(aim_ + (eye_ - aim_) * (clear_ / std::max(glm::length(eye_ - aim_), 1e-6f)));
}

void FollowCamera::shake(float strength, float seconds) {
    if (strength <= 0.f || seconds <= 0.f) return;
    if (strength < shakeAmount()) return;
    shakeStrength_ = strength;
    shakeLeft_ = shakeLength_ = seconds;
}

float FollowCamera::shakeAmount() const {
    if (shakeLeft_ <= 0.f || shakeLength_ <= 0.f) return 0.f;
    const float f = shakeLeft_ / shakeLength_;
    return shakeStrength_ * f * f;
}

void FollowCamera::LateUpdate() {
    if (!target) return;
    if (!world().presenting()) {
        unseen();
        return;
    }
    if (!placed_) {
        snap();
        return;
    }
    const float dt = world().time().deltaTime;
    const Target t = readTarget(dt);
    heading(t.forward);
    const Vec3 want = desiredPosition(t.position, t.forward);
    const Vec3 aimWant = t.position + lookOffset;
    eye_ = follow(eye_, lastWant_, want, positionDamping, dt);
    aim_ = follow(aim_, lastAimWant_, aimWant, rotationDamping, dt);
    lastWant_ = want;
    lastAimWant_ = aimWant;
    fov_ += (wantedFov(t.speed) - fov_) * (1.f - std::exp(-fovDamping * dt));

    // Pulled in at once when the course is in the way; back out gently.
    // What eases is how far in it is pulled, so with nothing in the way it
    // follows its easing exactly.
    const Vec3 toEye = eye_ - aim_;
    const float full = glm::length(toEye);
    const float blocked = full - clearTo(aim_, eye_);
    if (blocked > pull_) pull_ = blocked;
    else pull_ += (blocked - pull_) * (1.f - std::exp(-clipRecovery * dt));
    if (pull_ < 1e-4f) pull_ = 0.f;
    clear_ = std::max(full - pull_, 0.f);
    const Vec3 eye = full > 1e-6f ? aim_ + toEye * (clear_ / full) : eye_;

    if (shakeLeft_ > 0.f) {
        shakeLeft_ = std::max(0.f, shakeLeft_ - dt);
        shakeClock_ += dt;
    }
    place(eye);
}

}  // namespace render
