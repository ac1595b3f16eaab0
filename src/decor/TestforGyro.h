#pragma once
// A read-out of the bike's drag, handbrake and steering inputs on its own
// text label, for tuning tilt steering.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"
#include "vehicle_kit/VehicleController.h"

class TestforGyro : public engine::Component {
public:
    void Start() override;
    void Update() override;

    // v with at most three decimals and no zeros that are not needed,
    // without a leading 0 before the point (0.25 -> ".25", 0 -> "").
    static std::string optionalDigits(float v);

private:
    engine::Ref<ui::Text> text;
    engine::Ref<vehicle_kit::VehicleController> vehicle;
};
