#include "vehicle/VehicleTypes.h"

#include "engine/Registry.h"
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
}
