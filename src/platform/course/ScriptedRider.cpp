/*
 * Steers a bike through a list of targets fixed at construction: the checkpoints ahead of the
 * spawn, then the finish. Each step first moves on past targets already behind the bike, then sets
 * its inputs from the heading error to the next one.
 */
#include "course/ScriptedRider.h"

#include <algorithm>
#include <cmath>

#include "course/CourseBuilder.h"
#include "engine/GameObject.h"
#include "vehicle_kit/VehicleController.h"

namespace course {

using engine::Vec3;

ScriptedRider::ScriptedRider(Course& course, vehicle_kit::VehicleController& bike)
    : courseRoot_(&course.gameObject()), bike_(&bike) {
    bike.useDeviceInput = false;
    const Vec3 start = course.spawn ? course.spawn->transform().position() : Vec3(0);
    const Vec3 heading = course.spawn ? course.spawn->transform().forward() : Vec3(0, 0, 1);
    // Checkpoints must lie more than 1 m ahead of the start along its heading; others would pull
    // the bike backwards.
    for (auto& cp : course.checkpoints)
        if (cp && glm::dot(cp->transform().position() - start, heading) > 1.f) targets_.push_back(cp);
    if (course.finish) targets_.push_back(course.finish);
}

void ScriptedRider::restart() {
    next_ = 0;
    auto* c = courseRoot_ ? courseRoot_->GetComponent<Course>() : nullptr;
    if (c && c->spawn)
        bike_->Reset(c->spawn->transform().position(), c->spawn->transform().rotation());
}

void ScriptedRider::step() {
    // Passed a target: its plane is behind the bike.
    const engine::Transform& bt = bike_->transform();
    // A loop, as one step may pass several targets; those that no longer exist are skipped.
    while (next_ < targets_.size()) {
        engine::GameObject* t = targets_[next_].get();
        if (!t) {
            ++next_;
            continue;
        }
        const Vec3 d = bt.position() - t->transform().position();
        if (glm::dot(d, t->transform().forward()) > 0.5f) ++next_;
        else break;
    }
    if (done()) {
        bike_->throttleInput = throttle;
        bike_->steerInput = 0.f;
        return;
    }
    const Vec3 to = targets_[next_]->transform().position() - bt.position();
    const Vec3 fwd = bt.forward();
    // Both angles are measured from +z. Their difference can exceed half a turn: 170 less -170 is
    // 340, wrapped to -20.
    const float want = std::atan2(to.x, to.z), have = std::atan2(fwd.x, fwd.z);
    float err = glm::degrees(want - have);
    while (err > 180.f) err -= 360.f;
    while (err < -180.f) err += 360.f;
    // Off the gas while the bike points away from the target, brakes when far off.
    const float off = std::fabs(err);
    // In the air the pedals would tip the nose: hands off until it lands.
    bike_->throttleInput = off > coastAngle || !bike_->grounded() ? 0.f : throttle;
    bike_->brakeInput = off > brakeAngle && bike_->speed() > 40.f ? 0.6f : 0.f;
    bike_->handbrakeInput = 0.f;
    // At the default gain, 9 degrees of error give half lock and 18 or more full lock.
    bike_->steerInput = std::clamp(err * steerGain, -1.f, 1.f);
}

}  // namespace course
