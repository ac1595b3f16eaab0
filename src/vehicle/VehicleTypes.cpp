/*
 * Ties the names by which components and their members are known as text to the C++ classes of the
 * bike and its courses. For each type, add gives the class its name, field pairs a name with a
 * data member and op pairs a name with a method. Tuning values and object references are listed,
 * while working state such as the arcade bike's current speed and ground flags is left to the
 * class defaults and to the code that runs. The function keeps no state of its own; its results go
 * into the registry passed in.
 */
#include "vehicle/VehicleTypes.h"

#include "engine/Registry.h"
#include "vehicle/ArcadeKeys.h"
#include "vehicle/BikeSounds.h"
#include "vehicle/TrackZones.h"
#include "vehicle/player_movement.h"
#include "vehicle/regular_raycast.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "vehicle_kit/VehicleController.h"

void registerVehicleTypes(engine::Registry& reg) {
    // These three are registered by name alone. ManualPlayerDrift has two public members,
    // playerSpt and isPlayerIn, but neither gets a name here, so they cannot be set through this
    // entry.
    reg.add<AdjutSpeedAndTorqueForDrift>("AdjutSpeedAndTorqueForDrift");
    reg.add<ManualPlayerDrift>("ManualPlayerDrift");
    reg.add<Tyre>("Tyre");
    // SetOn and SetOff only switch the component's enabled flag; they leave IsUp and the heights
    // as they are.
    reg.add<CarLifter>("CarLifter")
        .field("Speed", &CarLifter::Speed)
        .field("Min", &CarLifter::Min)
        .field("Max", &CarLifter::Max)
        .field("IsUp", &CarLifter::IsUp)
        .op("SetOn", &CarLifter::SetOn)
        .op("SetOff", &CarLifter::SetOff);
    using L = Limit_rotation;
    // isRotateRight, tempAngle and tempZValue are left out as working state. With the class
    // defaults the swing is about z alone, from -45 to 45.
    reg.add<L>("Limit_rotation")
        .field("X", &L::X)
        .field("Y", &L::Y)
        .field("Z", &L::Z)
        .field("MinRotationValue", &L::MinRotationValue)
        .field("MaxRotationValue", &L::MaxRotationValue)
        .field("SpeedValue", &L::SpeedValue)
        .field("wait", &L::wait);
    // isExplode has no name here, so a barrel begins with the class default, not yet exploded.
    reg.add<BarrelsExplosion>("BarrelsExplosion")
        .field("Radius", &BarrelsExplosion::Radius)
        .field("Force", &BarrelsExplosion::Force)
        .field("UpForce", &BarrelsExplosion::UpForce)
        .field("ExpParticles", &BarrelsExplosion::ExpParticles);
    using S = BikeSounds;
    // The compiler checks the member pointers but not the strings: renaming a member stops the
    // build, while a changed string still compiles and breaks whoever uses the old name.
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
    using PM = player_movement;
    // player_movement declares this function a friend, which is what allows the addresses of its
    // private methods to be taken below. The names backCamSwitch, invoked_in_boosted and running
    // must stay equal to the strings that class passes to Invoke and CancelInvoke.
    reg.add<PM>("player_movement")
        .field("max_speed", &PM::max_speed)
        .field("max_speed_at_grass", &PM::max_speed_at_grass)
        .field("max_speed_at_stones", &PM::max_speed_at_stones)
        .field("break_power", &PM::break_power)
        .field("skid_break_intensity", &PM::skid_break_intensity)
        .field("max_acceleration", &PM::max_acceleration)
        .field("max_turn_angle", &PM::max_turn_angle)
        .field("animation_obj", &PM::animation_obj)
        .field("hard_break_particle", &PM::hard_break_particle)
        .field("bike", &PM::bike)
        .field("backlight1", &PM::backlight1)
        .field("backlight2", &PM::backlight2)
        .field("platform_is_desktop", &PM::platform_is_desktop)
        .field("speed", &PM::speed)
        .field("speed1", &PM::speed1)
        .field("needle", &PM::needle)
        .field("breaklightImg", &PM::breaklightImg)
        .field("AcclightImg", &PM::AcclightImg)
        .op("speed_up_enter", &PM::speed_up_enter)
        .op("speed_up_exit", &PM::speed_up_exit)
        .op("apply_break", &PM::apply_break)
        .op("release_break", &PM::release_break)
        .op("apply_skid_break", &PM::apply_skid_break)
        .op("release_skid_break", &PM::release_skid_break)
        .op("colliding_with_safety_guard", &PM::colliding_with_safety_guard)
        .op("no_more_colliding_with_safety_guard", &PM::no_more_colliding_with_safety_guard)
        .op("death_happned", &PM::death_happned)
        .op("race_complete", &PM::race_complete)
        .op("set_speed_as_being_hit_by_opponent", &PM::set_speed_as_being_hit_by_opponent)
        .op("apply_friction_function", &PM::apply_friction_function)
        .op("collision_decrease_speed", &PM::collision_decrease_speed)
        // Delayed calls of the controller itself.
        .op("backCamSwitch", &PM::backCamSwitch)
        .op("invoked_in_boosted", &PM::invoked_in_boosted)
        .op("running", &PM::running);
    // hit, pos and pm are not listed, since Start and Update fill them while running.
    reg.add<regular_raycast>("regular_raycast")
        .field("cam_handler", &regular_raycast::cam_handler)
        .field("grass_particle", &regular_raycast::grass_particle)
        .field("stone_particles", &regular_raycast::stone_particles);
    reg.add<ArcadeKeys>("ArcadeKeys")
        .field("bike", &ArcadeKeys::bike)
        .field("throttleAxis", &ArcadeKeys::throttleAxis)
        .field("brakeAxis", &ArcadeKeys::brakeAxis)
        .field("skidAxis", &ArcadeKeys::skidAxis)
        .field("pressAt", &ArcadeKeys::pressAt)
        .field("releaseAt", &ArcadeKeys::releaseAt);
}
