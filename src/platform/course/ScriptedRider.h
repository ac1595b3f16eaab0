#pragma once
// A rider made of code: throttle, steering towards the next checkpoint
// of a built course and then its finish. Used by the course tests, the ride
// benchmark and attract-mode rides. Call step() once per frame before the
// world steps.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace vehicle_kit {
class VehicleController;
}

namespace course {

class Course;

class ScriptedRider {
public:
    ScriptedRider(Course& course, vehicle_kit::VehicleController& bike);

    void step();
    // Puts the bike at the course's spawn point and starts over.
    void restart();
    bool done() const { return next_ >= targets_.size(); }
    size_t nextTarget() const { return next_; }
    size_t targetCount() const { return targets_.size(); }

    float steerGain = 1.f / 18.f;  // steering per degree of heading error
    float throttle = 1.f;
    float coastAngle = 10.f;  // degrees of heading error that close the throttle
    float brakeAngle = 25.f;  // and that brake

private:
    engine::Ref<engine::GameObject> courseRoot_;
    vehicle_kit::VehicleController* bike_;
    std::vector<engine::Ref<engine::GameObject>> targets_;
    size_t next_ = 0;
};

}  // namespace course
