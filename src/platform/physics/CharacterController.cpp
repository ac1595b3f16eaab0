/*
 * Moves a capsule by sweeping it along the wanted displacement, stopping short of what it meets
 * and sliding the rest along the surface. Move works on a local position and writes the transform
 * once at the end, along with the grounded state, touch flags and velocity that the getters
 * report.
 */
#include "physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsWorld.h"

namespace physics {

using engine::Vec3;

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    const float r = std::max(1e-3f, radius * std::max(a.x, a.z));
    // height includes both caps: height 2 and radius 0.5 at scale 1 leave a cylinder of 1, and a
    // height below 2 * r leaves a sphere.
    const float cyl = std::max(0.f, height * a.y - 2.f * r);
    return std::make_unique<btCapsuleShape>(r, cyl);
}

int CharacterController::Move(const Vec3& motion) {
    if (!isActiveAndEnabled()) return None;
    PhysicsWorld& pw = PhysicsWorld::of(world());
    pw.sync();
    engine::Transform& t = transform();
    const Vec3 start = t.position();
    Vec3 pos = start;
    Vec3 rem = motion;
    grounded_ = false;
    flags_ = None;
    const float cosSlope = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
    auto* shape = static_cast<const btConvexShape*>(shape_.get());
    for (int iter = 0; iter < 4 && shape && glm::length(rem) > 1e-6f; ++iter) {
        const Vec3 off = t.rotation() * (center * t.lossyScale());
        RaycastHit hit;
        RayQuery q;
        q.ignore = object_.get();
        const float len = glm::length(rem);
        if (!pw.Sweep(*shape, pos + off, pos + off + rem, t.rotation(), hit, q)) {
            pos += rem;
            break;
        }
        const Vec3 dir = rem / len;
        // A hit at 0.5 with skinWidth 0.08 travels 0.42; a hit inside the skin travels 0, not
        // backwards.
        const float travel = std::max(0.f, hit.distance - skinWidth);
        pos += dir * travel;
        const Vec3 n = hit.normal;
        if (n.y >= cosSlope) {
            flags_ |= Below;
            grounded_ = true;
        } else if (n.y < -0.5f) {
            flags_ |= Above;
        } else {
            flags_ |= Sides;
        }
        rem = dir * std::max(0.f, len - travel);
        // Drops the part along the normal: (1, -1, 0) left over on flat ground becomes (1, 0, 0)
        // for the next pass.
        rem -= n * glm::dot(rem, n);
    }
    t.setPosition(pos);
    const float dt = engine::GameTime::deltaTime();
    velocity_ = dt > 0.f ? (pos - start) / dt : Vec3(0);
    return flags_;
}

}  // namespace physics
