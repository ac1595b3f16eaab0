/*
 * Describes four component types to the engine's registry, so that their settings and operations
 * can be reached through string names. Each type is added under its own name, and the chained
 * calls then pair a string with a pointer to a public member: field for data, op for a method. The
 * strings are separate from the C++ identifiers, so renaming a member changes the pointer but
 * leaves the registered name as it was. A member that is not listed here stays reachable from C++
 * only.
 */
#include "vehicle_kit/VehicleTypes.h"

#include "engine/Registry.h"
#include "vehicle_kit/BikeFrontEnd.h"
#include "vehicle_kit/RiderCrash.h"
#include "vehicle_kit/RiderPose.h"
#include "vehicle_kit/VehicleController.h"

namespace vehicle_kit {

// Everything goes into the registry the caller passes in; the function keeps no state of its own.
void registerVehicleTypes(engine::Registry& reg) {
    using V = VehicleController;
    // The settings and object references are listed, while the state of a ride is left out: the
    // four inputs, the values captured on waking, the drift-out state and the callbacks. A new
    // tunable needs a line here as well as its member. The operations listed take no arguments,
    // which Reset with its pose does not fit. The pedal operations set static MobileInput flags,
    // so a press counts for the whole process and holds until the matching release. DriftStep does
    // nothing until code has set autoDrift, which has no field here.
    reg.add<V>("VehicleController")
        .field("topSpeed", &V::topSpeed)
        .field("maxEngineTorque", &V::maxEngineTorque)
        .field("canControl", &V::canControl)
        .field("steeringHelper", &V::steeringHelper)
        .field("engineRunning", &V::engineRunning)
        .field("centerOfMass", &V::centerOfMass)
        .field("useDeviceInput", &V::useDeviceInput)
        .field("frontAxle", &V::frontAxle)
        .field("rearAxle", &V::rearAxle)
        .field("frontWheel", &V::frontWheel)
        .field("rearWheel", &V::rearWheel)
        .field("leanBody", &V::leanBody)
        .field("wheelRadius", &V::wheelRadius)
        .field("suspensionLength", &V::suspensionLength)
        .field("springRate", &V::springRate)
        .field("damperRate", &V::damperRate)
        .field("driveRatio", &V::driveRatio)
        .field("brakeForce", &V::brakeForce)
        .field("grip", &V::grip)
        .field("sideGrip", &V::sideGrip)
        .field("handbrakeGrip", &V::handbrakeGrip)
        .field("handbrakeSideGrip", &V::handbrakeSideGrip)
        .field("driftFrontBrake", &V::driftFrontBrake)
        .field("maxSteerAngle", &V::maxSteerAngle)
        .field("highSpeedSteerAngle", &V::highSpeedSteerAngle)
        .field("steerSpeed", &V::steerSpeed)
        .field("maxLeanAngle", &V::maxLeanAngle)
        .field("chassisLean", &V::chassisLean)
        .field("balanceStiffness", &V::balanceStiffness)
        .field("balanceDamping", &V::balanceDamping)
        .field("yawAssist", &V::yawAssist)
        .field("airLevelStiffness", &V::airLevelStiffness)
        .field("airDamping", &V::airDamping)
        .field("airPitchAngle", &V::airPitchAngle)
        .field("reverseTopSpeed", &V::reverseTopSpeed)
        .field("rollingResistance", &V::rollingResistance)
        .field("airDrag", &V::airDrag)
        .op("ThrottlePress", &V::ThrottlePress)
        .op("ThrottleRelease", &V::ThrottleRelease)
        .op("BrakePress", &V::BrakePress)
        .op("BrakeRelease", &V::BrakeRelease)
        .op("LeftPress", &V::LeftPress)
        .op("LeftRelease", &V::LeftRelease)
        .op("RightPress", &V::RightPress)
        .op("RightRelease", &V::RightRelease)
        .op("HandbrakePress", &V::HandbrakePress)
        .op("HandbrakeRelease", &V::HandbrakeRelease)
        .op("DriftStep", &V::DriftStep);
    // The bike's moving pictures and its rider: the fork, swing arm and
    // wheel lean; the rider's pose; the rider's rag-doll on a crash.
    reg.add<BikeFrontEnd>("BikeFrontEnd")
        .field("fork", &BikeFrontEnd::fork)
        .field("sliders", &BikeFrontEnd::sliders)
        .field("swingArm", &BikeFrontEnd::swingArm);
    // Only tunables and references here, no operations. Its rider field is separate from the one
    // in RiderCrash, so each has to be set.
    reg.add<RiderPose>("RiderPose")
        .field("rider", &RiderPose::rider)
        .field("frame", &RiderPose::frame)
        .field("leanShare", &RiderPose::leanShare)
        .field("throttleShift", &RiderPose::throttleShift)
        .field("brakeShift", &RiderPose::brakeShift)
        .field("throttleTuck", &RiderPose::throttleTuck)
        .field("brakeSitUp", &RiderPose::brakeSitUp)
        .field("airTuck", &RiderPose::airTuck)
        .field("airCrouch", &RiderPose::airCrouch)
        .field("response", &RiderPose::response);
    // Crash and Restore are registered beside the settings, so both can be called by name like the
    // pedals.
    reg.add<RiderCrash>("RiderCrash")
        .field("rider", &RiderCrash::rider)
        .field("parts", &RiderCrash::parts)
        .field("joinedTo", &RiderCrash::joinedTo)
        .field("riderMass", &RiderCrash::riderMass)
        .field("upsideDownTime", &RiderCrash::upsideDownTime)
        .field("upsideDownSpeed", &RiderCrash::upsideDownSpeed)
        .field("toss", &RiderCrash::toss)
        .field("throwForward", &RiderCrash::throwForward)
        .field("jointStiffness", &RiderCrash::jointStiffness)
        .field("jointIterations", &RiderCrash::jointIterations)
        .op("Crash", &RiderCrash::Crash)
        .op("Restore", &RiderCrash::Restore);
}

}  // namespace vehicle_kit
