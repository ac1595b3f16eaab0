#pragma once
// The bike's moving pictures around its wheels, on top of what the vehicle
// controller places (each wheel's spin, steer and spring): the fork turns
// with the front wheel about the wheel's upright and its sliders ride up and
// down with it; the swing arm swings to follow the rear wheel; and both
// wheels lean with the body (the controller leans only the body picture), so
// the whole bike tips about its tyres' contact line. Runs after the
// controller each frame (LateUpdate), and only while the controller runs,
// since it adds to the pictures the controller has just set; not at all in a
// ride nobody sees (engine::World::presenting off).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"


namespace vehicle_kit {

class VehicleController;

class BikeFrontEnd : public engine::Component {
public:
    engine::Ref<engine::GameObject> fork;      // turns about the front wheel's upright (origin at the axle)
    engine::Ref<engine::GameObject> sliders;   // under the fork: moves with the front wheel's spring
    engine::Ref<engine::GameObject> swingArm;  // origin at its pivot, reaching back to the rear axle

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<VehicleController> vehicle_;
    engine::Quat forkRest_{1, 0, 0, 0}, armRest_{1, 0, 0, 0};
    engine::Vec3 forkRestPos_{0.f}, slidersRest_{0.f}, armPivot_{0.f}, rearRest_{0.f};
};

}  // namespace vehicle_kit
