#include "vehicle_kit/BikeFrontEnd.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "vehicle_kit/VehicleController.h"

using engine::Quat;
using engine::Vec3;

namespace vehicle_kit {

void BikeFrontEnd::Start() {
    vehicle_ = gameObject().GetComponent<VehicleController>();
    if (fork) {
        forkRest_ = fork->transform().localRotation();
        forkRestPos_ = fork->transform().localPosition();
    }
    if (sliders) slidersRest_ = sliders->transform().localPosition();
    if (swingArm) {
        armRest_ = swingArm->transform().localRotation();
        armPivot_ = swingArm->transform().localPosition();
    }
    if (vehicle_ && vehicle_->rearWheel && vehicle_->leanBody)
        rearRest_ = vehicle_->rearWheel->transform().localPosition() - vehicle_->leanBody->transform().localPosition();
}

void BikeFrontEnd::LateUpdate() {
    VehicleController* v = vehicle_.get();
    if (!v || !v->isActiveAndEnabled()) return;
    // Nothing here moves anything but pictures, and the controller places the
    // wheels afresh every frame: unseen, they may stay as it placed them.
    if (!world().presenting()) return;
    engine::GameObject* body = v->leanBody.get();
    // The body picture leans about its own origin; the wheels are the
    // vehicle's children, so the body's origin is where they lean about.
    const Vec3 pivot = body ? body->transform().localPosition() : Vec3(0.f);
    const Quat lean = glm::angleAxis(-glm::radians(v->leanAngle()) * (1.f - v->chassisLean), Vec3(0, 0, 1));

    if (engine::GameObject* fw = v->frontWheel.get()) {
        const Vec3 wheel = fw->transform().localPosition() - pivot;  // upright, in the body's space
        if (fork) fork->transform().setLocalRotation(glm::angleAxis(v->wheel(0).steer, Vec3(0, 1, 0)) * forkRest_);
        if (sliders) sliders->transform().setLocalPosition(slidersRest_ + Vec3(0, wheel.y - forkRestPos_.y, 0));
    }
    if (engine::GameObject* rw = v->rearWheel.get(); rw && swingArm) {
        const Vec3 wheel = rw->transform().localPosition() - pivot;
        const Vec3 d0 = rearRest_ - armPivot_, d1 = wheel - armPivot_;
        // The turn about X that takes the arm from its rest to the wheel.
        const float a = std::atan2(d0.y * d1.z - d0.z * d1.y, d0.y * d1.y + d0.z * d1.z);
        swingArm->transform().setLocalRotation(glm::angleAxis(a, Vec3(1, 0, 0)) * armRest_);
    }
    for (engine::GameObject* w : {v->frontWheel.get(), v->rearWheel.get()}) {
        if (!w) continue;
        engine::Transform& t = w->transform();
        t.setLocalPosition(pivot + lean * (t.localPosition() - pivot));
        t.setLocalRotation(lean * t.localRotation());
    }
}

}  // namespace vehicle_kit
