/*
 * Gives a test its own world with one bike in it: the constructor lays the ground and spawns the
 * bike, drive() sets the controller's inputs and steps frames, and the inputs last set stay on the
 * controller afterwards.
 */
#pragma once
// A bike from its template on a flat ground box, driven by code.
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "testing/Harness.h"
#include "vehicle_kit/VehicleController.h"

namespace testsupport {

struct BikeRig {
    engine::testing::Harness h;
    engine::GameObject* bike = nullptr;
    vehicle_kit::VehicleController* vc = nullptr;

    explicit BikeRig(const std::string& tmpl = "templates/bikes/bike0.json", bool ground = true) {
        if (ground) {
            auto* g = h.world().CreateGameObject("Ground");
            // The box is 1 high, so a centre at -0.5 puts its top at y = 0.
            g->transform().setPosition({0, -0.5f, 0});
            g->AddComponent<physics::BoxCollider>()->size = {4000, 1, 4000};
        }
        std::string err;
        auto t = h.world().assets().load<engine::Template>(tmpl, err);
        if (!t) throw std::runtime_error(err);
        bike = h.world().Instantiate(*t, engine::Vec3(0, 0.75f, -900.f), engine::Quat(1, 0, 0, 0));
        vc = bike->GetComponent<vehicle_kit::VehicleController>();
        // Keeps device input from replacing the values drive() sets.
        vc->useDeviceInput = false;
    }
    physics::Rigidbody& rb() { return *bike->GetComponent<physics::Rigidbody>(); }
    void drive(float throttle, float steer, float brake, float handbrake, float seconds) {
        // Rounds to the nearest frame at 60 a second: 1/60 s gives about 1.5, cut to 1.
        const int n = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < n; ++i) {
            vc->throttleInput = throttle;
            vc->steerInput = steer;
            vc->brakeInput = brake;
            vc->handbrakeInput = handbrake;
            h.frames(1);
        }
    }
    // 1 when upright, 0 on its side, -1 upside down.
    float upDot() const { return glm::dot(bike->transform().up(), engine::Vec3(0, 1, 0)); }
};

}  // namespace testsupport
