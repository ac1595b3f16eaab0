#include "vehicle/VehicleTypes.h"

#include "engine/Registry.h"
#include "vehicle/BikeFrontEnd.h"
#include "vehicle/RiderCrash.h"
#include "vehicle/RiderPose.h"
#include "vehicle/TrackZones.h"

void registerVehicleTypes(engine::Registry& reg) {
    reg.add<AdjutSpeedAndTorqueForDrift>("AdjutSpeedAndTorqueForDrift");
    reg.add<ManualPlayerDrift>("ManualPlayerDrift");
    reg.add<Tyre>("Tyre");
    reg.add<CarLifter>("CarLifter")
        .field("Speed", &CarLifter::Speed)
        .field("Min", &CarLifter::Min)
        .field("Max", &CarLifter::Max)
        .field("IsUp", &CarLifter::IsUp)
        .op("SetOn", &CarLifter::SetOn)
        .op("SetOff", &CarLifter::SetOff);
    using L = Limit_rotation;
    reg.add<L>("Limit_rotation")
        .field("X", &L::X)
        .field("Y", &L::Y)
        .field("Z", &L::Z)
        .field("MinRotationValue", &L::MinRotationValue)
        .field("MaxRotationValue", &L::MaxRotationValue)
        .field("SpeedValue", &L::SpeedValue)
        .field("wait", &L::wait);
    reg.add<BarrelsExplosion>("BarrelsExplosion")
        .field("Radius", &BarrelsExplosion::Radius)
        .field("Force", &BarrelsExplosion::Force)
        .field("UpForce", &BarrelsExplosion::UpForce)
        .field("ExpParticles", &BarrelsExplosion::ExpParticles);
    reg.add<BikeFrontEnd>("BikeFrontEnd")
        .field("fork", &BikeFrontEnd::fork)
        .field("sliders", &BikeFrontEnd::sliders)
        .field("swingArm", &BikeFrontEnd::swingArm);
    reg.add<RiderPose>("RiderPose")
        .field("rider", &RiderPose::rider)
        .field("leanShare", &RiderPose::leanShare)
        .field("throttleShift", &RiderPose::throttleShift)
        .field("brakeShift", &RiderPose::brakeShift)
        .field("throttleTuck", &RiderPose::throttleTuck)
        .field("brakeSitUp", &RiderPose::brakeSitUp)
        .field("airTuck", &RiderPose::airTuck)
        .field("airCrouch", &RiderPose::airCrouch)
        .field("response", &RiderPose::response);
    reg.add<RiderCrash>("RiderCrash")
        .field("rider", &RiderCrash::rider)
        .field("parts", &RiderCrash::parts)
        .field("joinedTo", &RiderCrash::joinedTo)
        .field("riderMass", &RiderCrash::riderMass)
        .field("upsideDownTime", &RiderCrash::upsideDownTime)
        .field("upsideDownSpeed", &RiderCrash::upsideDownSpeed)
        .field("toss", &RiderCrash::toss)
        .field("jointStiffness", &RiderCrash::jointStiffness)
        .field("jointIterations", &RiderCrash::jointIterations)
        .op("Crash", &RiderCrash::Crash)
        .op("Restore", &RiderCrash::Restore);
}
