#include "render/FollowCamera.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace render {

using engine::Vec3;

Vec3 FollowCamera::desiredPosition(const Vec3& p, const Vec3& fwd) const {
    Vec3 f(fwd.x, 0.f, fwd.z);
    if (glm::length(f) < 1e-4f) f = Vec3(0, 0, 1);  // looking straight up or down: keep +Z
    f = glm::normalize(f);
    const Vec3 right(f.z, 0.f, -f.x);
    return p + right * offset.x + Vec3(0, offset.y, 0) + f * offset.z;
}

void FollowCamera::snap() {
    engine::GameObject* t = target.get();
    if (!t) return;
    const Vec3 p = t->transform().position();
    transform().setPosition(desiredPosition(p, t->transform().forward()));
    aim_ = p + lookOffset;
    transform().LookAt(aim_);
    placed_ = true;
}

void FollowCamera::LateUpdate() {
    engine::GameObject* t = target.get();
    if (!t) return;
    if (!placed_) {
        snap();
        return;
    }
    const float dt = world().time().deltaTime;
    const Vec3 p = t->transform().position();
    const Vec3 want = desiredPosition(p, t->transform().forward());
    const float kp = 1.f - std::exp(-positionDamping * dt);
    const float kr = 1.f - std::exp(-rotationDamping * dt);
    transform().setPosition(glm::mix(transform().position(), want, kp));
    aim_ = glm::mix(aim_, p + lookOffset, kr);
    if (glm::length(aim_ - transform().position()) > 1e-3f) transform().LookAt(aim_);
}

}  // namespace render
