/*
 * Blends an object's pose from before the latest physics step with its current one, and hands the
 * difference to drawing as a matrix. FixedUpdate stores the starting pose, position and rotation
 * mix it with the live transform, and drawOffset combines the two. DrawPoses takes these matrices
 * once on construction, so it has to be made anew for each frame.
 */
#include "render/InterpolatedPose.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace render {

using engine::Quat;
using engine::Vec3;

InterpolatedPose& InterpolatedPose::on(engine::GameObject& go) {
    if (auto* p = go.GetComponent<InterpolatedPose>()) return *p;
    return *go.AddComponent<InterpolatedPose>();
}

InterpolatedPose& InterpolatedPose::on(engine::GameObject& go, engine::Ref<InterpolatedPose>& cache) {
    InterpolatedPose* p = cache.get();
    // The owner is compared too, so a caller that changes its target gets the new target's
    // component.
    if (!p || &p->gameObject() != &go) cache = p = &on(go);
    return *p;
}

void InterpolatedPose::snap() {
    fromPos_ = transform().position();
    fromRot_ = transform().rotation();
    have_ = true;
}

void InterpolatedPose::FixedUpdate() {
    // Runs before the physics world steps: the pose the step starts from.
    snap();
}

float InterpolatedPose::blend() const {
    const engine::Time& t = world().time();
    // With fixedTime 1.00 and steps of 0.02, a clock at 1.015 gives 0.75.
    return static_cast<float>(std::clamp((t.time - t.fixedTime) / engine::Time::kFixedDelta, 0.0, 1.0));
}

Vec3 InterpolatedPose::position() const {
    const Vec3 now = transform().position();
    if (!have_ || glm::length(now - fromPos_) > snapDistance) return now;
    return glm::mix(fromPos_, now, blend());
}

Quat InterpolatedPose::rotation() const {
    const Quat now = transform().rotation();
    // Tests the distance moved, not the angle, so that position and rotation jump in the same
    // frame.
    if (!have_ || glm::length(transform().position() - fromPos_) > snapDistance) return now;
    return glm::slerp(fromRot_, now, blend());
}

glm::mat4 InterpolatedPose::drawOffset() const {
    const Vec3 p = position();
    const Quat q = rotation();
    const Vec3 now = transform().position();
    const Quat nowRot = transform().rotation();
    // drawn * inverse(current), both rigid.
    const Quat dq = q * glm::inverse(nowRot);
    glm::mat4 m = glm::mat4_cast(dq);
    // A point x ends up at dq * (x - now) + p, so the current position lands exactly on the drawn
    // one.
    m[3] = glm::vec4(p - dq * now, 1.f);
    return m;
}

DrawPoses::DrawPoses(engine::World& world) {
    for (auto* p : world.FindObjectsOfType<InterpolatedPose>())
        if (p->isActiveAndEnabled()) offsets_.emplace_back(&p->gameObject(), p->drawOffset());
}

glm::mat4 DrawPoses::offsetFor(const engine::GameObject& go) const {
    if (offsets_.empty()) return glm::mat4(1.f);
    // Walks upwards from the object itself, so the nearest entry wins and offsets of objects
    // further up are not combined with it.
    for (const engine::Transform* t = &go.transform(); t; t = t->parent())
        for (auto& [obj, m] : offsets_)
            if (&t->gameObject() == obj) return m;
    return glm::mat4(1.f);
}

}  // namespace render
