#include "vehicle/VehicleTypes.h"

#include "engine/Registry.h"
#include "vehicle/BikeSounds.h"
#include "vehicle/TrackZones.h"
#include "vehicle_kit/VehicleController.h"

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
    using S = BikeSounds;
    reg.add<S>("BikeSounds")
        .field("vehicle", &S::vehicle)
        .field("engineLow", &S::engineLow)
        .field("engineHigh", &S::engineHigh)
        .field("skid", &S::skid)
        .field("wind", &S::wind)
        .field("thump", &S::thump)
        .field("landingClip", &S::landingClip)
        .field("idleRpm", &S::idleRpm)
        .field("launchRpm", &S::launchRpm)
        .field("redlineRpm", &S::redlineRpm)
        .field("lowLoopRpm", &S::lowLoopRpm)
        .field("highLoopRpm", &S::highLoopRpm)
        .field("blendLowRpm", &S::blendLowRpm)
        .field("blendHighRpm", &S::blendHighRpm)
        .field("gearShares", &S::gearShares)
        .field("upshiftAt", &S::upshiftAt)
        .field("downshiftAt", &S::downshiftAt)
        .field("revRise", &S::revRise)
        .field("revFall", &S::revFall)
        .field("engineVolume", &S::engineVolume)
        .field("offThrottleShare", &S::offThrottleShare)
        .field("skidMinSlip", &S::skidMinSlip)
        .field("skidFullSlip", &S::skidFullSlip)
        .field("skidVolume", &S::skidVolume)
        .field("landingMinImpact", &S::landingMinImpact)
        .field("landingFullImpact", &S::landingFullImpact)
        .field("landingVolume", &S::landingVolume)
        .field("windMinSpeed", &S::windMinSpeed)
        .field("windFullSpeed", &S::windFullSpeed)
        .field("windVolume", &S::windVolume);
}
