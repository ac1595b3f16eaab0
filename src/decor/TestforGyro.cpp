/*
 * Prints live vehicle values to a label. Start() looks up the label and the vehicle once, and
 * Update() does nothing while either is missing.
 */
#include "decor/TestforGyro.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/Rigidbody.h"

std::string TestforGyro::optionalDigits(float v) {
    // Rounding to whole thousandths first lets the digits be cut from an integer: -1.25 becomes
    // -1250, then "-", "1" and "250", trimmed to "-1.25".
    const long long thousandths = std::llround(static_cast<double>(v) * 1000.0);
    // Values that round to zero, such as -0.0004, end here, so no lone minus sign is printed.
    if (thousandths == 0) return "";
    const unsigned long long a = static_cast<unsigned long long>(std::llabs(thousandths));
    std::string out = thousandths < 0 ? "-" : "";
    if (a >= 1000) out += std::to_string(a / 1000);
    // The padding keeps the decimal places: 1.05 leaves 50, which must become "050" before
    // trimming to "05".
    std::string frac = fmt::format("{:03}", a % 1000);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out += "." + frac;
    return out;
}

void TestforGyro::Start() {
    text = gameObject().GetComponent<ui::Text>();
    vehicle = world().FindObjectOfType<vehicle_kit::VehicleController>();
}

void TestforGyro::Update() {
    ui::Text* t = text.get();
    vehicle_kit::VehicleController* v = vehicle.get();
    if (!t || !v) return;
    const physics::Rigidbody* rb = v->rigidbody();
    t->text = fmt::format("Drag :\t{}\nHandBrake :\t{}\nSteerInput :\t{}", rb ? rb->drag : 0.f,
                          v->handbrakeInput, optionalDigits(v->steerInput));
}
