/*
 * Drives a two-wheeled vehicle as one rigid body held up by two rays, with no wheel bodies.
 * Update, once a frame, fills the inputs from the player or holds the bike when control is off,
 * then places the pictures. While enabled the controller is also registered with the physics
 * world, whose physicsStep call updates the centre of mass, lets onStepInputs change the inputs
 * and runs simulate, which turns them into suspension, tyre, drag and balance forces. The wheel
 * states and `lean_` left by simulate are what placePictures reads. DriftStep takes the inputs
 * over while `autoDrift` is set.
 */
#include "vehicle_kit/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace vehicle_kit {

using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kKmh = 3.6f;

// Moves v towards target by at most maxDelta and lands on it exactly instead of overshooting.
float approach(float v, float target, float maxDelta) {
    if (v < target) return std::min(v + maxDelta, target);
    return std::max(v - maxDelta, target);
}

// Signed angle from a to b about axis (all unit, a and b perpendicular to axis).
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    // The cross product gives the sine and its sign, the dot the cosine, so atan2 covers the full
    // range from -pi to pi.
    return std::atan2(glm::dot(glm::cross(a, b), axis), glm::dot(a, b));
}

// Removes the part of v along n; n must be unit length.
Vec3 flatten(const Vec3& v, const Vec3& n) { return v - n * glm::dot(v, n); }

Vec3 safeNormalize(const Vec3& v, const Vec3& fallback) {
    // A vector too short to have a direction gives the fallback instead of a division by almost
    // zero.
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}
}  // namespace

physics::Rigidbody* VehicleController::rigidbody() const {
    return gameObject().GetComponent<physics::Rigidbody>();
}

void VehicleController::Awake() {
    // These wake values are what DriftStep puts back when a drift ends, so limits changed during
    // the ride don't outlast it.
    wakeTopSpeed = topSpeed;
    wakeMaxEngineTorque = maxEngineTorque;
    if (engine::GameObject* m = centerOfMass.get()) wakeCenterOfMass = m->transform().localPosition();
    // The modelled rotations are kept because showPictures rebuilds each picture's rotation from
    // its rest, rather than turning it further.
    if (engine::GameObject* w = frontWheel.get()) frontWheelRest_ = w->transform().localRotation();
    if (engine::GameObject* w = rearWheel.get()) rearWheelRest_ = w->transform().localRotation();
    if (engine::GameObject* b = leanBody.get()) leanRest_ = b->transform().localRotation();
    if (auto* rb = rigidbody()) rb->neverSleep = true;
}

// ------------------------------------------------------------------ inputs

void VehicleController::readPlayer(float dt) {
    const engine::InputState& in = world().input();
    using engine::Key;
    const bool up = MobileInput::throttle || in.GetKey(Key::Up) || in.GetKey(Key::W);
    const bool down = MobileInput::brake || in.GetKey(Key::Down) || in.GetKey(Key::S);
    const bool left = MobileInput::left || in.GetKey(Key::Left) || in.GetKey(Key::A);
    const bool right = MobileInput::right || in.GetKey(Key::Right) || in.GetKey(Key::D);
    throttleInput = up ? 1.f : 0.f;
    brakeInput = down ? 1.f : 0.f;
    handbrakeInput = (MobileInput::handbrake || in.GetKey(Key::Space)) ? 1.f : 0.f;
    // Left and right together cancel to 0.
    float target = (right ? 1.f : 0.f) - (left ? 1.f : 0.f);
    if (MobileInput::mode == MobileInputMode::Tilt && !left && !right) {
        // The floor keeps a tiny or zero setting from dividing by nothing. With 0.45 for full
        // lock, a reading of 0.225 steers by half. Holding a left or right control skips the tilt
        // and uses the ramp below.
        const float full = std::max(0.05f, MobileInput::tiltFullLock);
        target = std::clamp(in.acceleration().x / full, -1.f, 1.f);
        steerInput = target;  // the phone's angle is the handlebar's
        return;
    }
    steerInput = approach(steerInput, target, steerSpeed * dt);
}

void VehicleController::Update() {
    const float dt = engine::GameTime::deltaTime();
    // With control but no device input, the inputs stay as other code set them. Without control
    // the bike is held on the handbrake, except in a drift, whose inputs must survive this frame.
    if (canControl) {
        if (useDeviceInput) readPlayer(dt);
    } else if (!autoDrift) {
        throttleInput = brakeInput = steerInput = 0.f;
        handbrakeInput = 1.f;
    }
    placePictures();
}

// --------------------------------------------------------------- the drift

void VehicleController::DriftStep() {
    // The side is drawn once per drift and kept until the bike has slowed to 2 km/h, because
    // redrawing it would swing the bars back and forth.
    if (!autoDrift) return;
    const int bike = currentBikeNumber ? currentBikeNumber() : -1;
    if (!driftDirectionChosen) {
        driftDirectionValue = world().random().range(0.f, 1.f);
        driftDirectionChosen = true;
        spdlog::info("drift direction {}", driftDirectionValue);
        // Without the helper, bike 1 slides with the full steering lock and no yaw assistance; the
        // end of the drift switches it on again.
        if (bike == 1) steeringHelper = false;
    }
    handbrakeInput = 1.f;
    steerInput = driftDirectionValue > 0.5f ? 1.f : -1.f;
    throttleInput = 0.f;
    brakeInput = 0.f;
    // The drift is over: limits and centre of mass return to their wake values, and the flags are
    // cleared so that the next drift draws a new side.
    if (speed() <= 2.f) {
        autoDrift = false;
        driftDirectionChosen = false;
        topSpeed = wakeTopSpeed;
        maxEngineTorque = wakeMaxEngineTorque;
        spdlog::info("drift over");
        if (engine::GameObject* m = centerOfMass.get()) m->transform().setLocalPosition(wakeCenterOfMass);
        steeringCorrection = 0.f;
        zoneHeading = 0.f;
        controlTaken = false;
        if (bike == 1) steeringHelper = true;
        // The engine stops only if the run reports itself complete; otherwise the bike can be
        // ridden on.
        if (runCompleted && runCompleted()) engineRunning = false;
    }
}

// ----------------------------------------------------------------- physics

void VehicleController::Reset(const Vec3& position, const Quat& rotation) {
    // Spring, slip and spin from the old place must not carry over to the new one. Air time is
    // cleared too, so the drop after a reset counts as a landing only if it lasts long enough by
    // itself.
    for (WheelState& w : wheels_) w = WheelState{};
    throttleInput = brakeInput = steerInput = 0.f;
    currentSpeed_ = forwardSpeed_ = lean_ = 0.f;
    airTime_ = lastImpact_ = 0.f;
    if (physics::Rigidbody* rb = rigidbody()) {
        applyCenterOfMass(*rb);
        rb->ResetAt(position, rotation);
    } else {
        transform().setPosition(position);
        transform().setRotation(rotation);
    }
    placePictures();
}

void VehicleController::ResetEuler(const Vec3& position, const Vec3& euler) {
    Reset(position, engine::quatFromEuler(euler));
}

void VehicleController::applyCenterOfMass(physics::Rigidbody& rb) {
    engine::GameObject* m = centerOfMass.get();
    if (!m) return;
    const engine::Transform& root = transform();
    // Only the marker's place on the bike counts, not the bike's pose: skip
    // the world-space arithmetic while nothing between the marker and the
    // bike has moved. (A marker outside the bike is looked at every step.)
    std::vector<ComLink> chain;
    // Walks from the marker up to the bike, noting each local transform on the way. Ending at null
    // instead means the marker hangs outside the bike.
    const engine::Transform* at = &m->transform();
    for (; at && at != &root; at = at->parent())
        chain.push_back({at, at->localPosition(), at->localRotation(), at->localScale()});
    if (at == &root) {
        // The bike's own entry has a neutral position and rotation, so riding about doesn't count
        // as a change, but its scale does, since that stretches the marker's offset.
        chain.push_back({&root, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f), root.lossyScale()});
        const bool same = comBody_ == &rb && chain.size() == comChain_.size() &&
                          std::equal(chain.begin(), chain.end(), comChain_.begin(), [](const ComLink& a, const ComLink& b) {
                              return a.transform == b.transform && a.position == b.position &&
                                     a.rotation == b.rotation && a.scale == b.scale;
                          });
        if (same) return;
        comChain_ = std::move(chain);
        comBody_ = &rb;
    } else {
        // An empty chain can't match later, so a marker moved back under the bike is worked out
        // afresh.
        comChain_.clear();
    }
    // The world offset turned into the bike's axes, with scale already in it.
    const Vec3 local =
        glm::inverse(root.rotation()) * (m->transform().position() - root.position());
    // Differences under 0.0001 on all three axes are rounding noise, not worth setting the body's
    // centre of mass again.
    if (glm::all(glm::lessThan(glm::abs(local - appliedCom_), Vec3(1e-4f)))) return;
    appliedCom_ = local;
    rb.setCenterOfMass(local);
}

VehicleController::~VehicleController() {
    // Covers destruction while still registered, which would leave the physics world calling a
    // dead object. OnDisable clears the pointer, so nothing is removed twice.
    if (stepWorld_) stepWorld_->removeStepAction(*this);
}

void VehicleController::OnEnable() {
    stepWorld_ = &physics::PhysicsWorld::of(world());
    stepWorld_->addStepAction(*this);
}

void VehicleController::OnDisable() {
    if (stepWorld_) stepWorld_->removeStepAction(*this);
    stepWorld_ = nullptr;
}

void VehicleController::physicsStep(float dt) {
    physics::Rigidbody* rb = rigidbody();
    if (!rb) return;
    applyCenterOfMass(*rb);
    if (!rb->bulletBody()) return;
    // Held again here because the inputs may have been written since the last Update. It comes
    // before onStepInputs, so that callback has the last word on what simulate sees.
    if (!canControl && !autoDrift) {
        throttleInput = brakeInput = steerInput = 0.f;
        handbrakeInput = 1.f;
    }
    if (onStepInputs) onStepInputs(*this);
    simulate(*rb, dt);
}

void VehicleController::simulate(physics::Rigidbody& rb, float dt) {
    physics::PhysicsWorld& pw = physics::PhysicsWorld::of(world());
    btRigidBody* body = rb.bulletBody();
    const Quat q = rb.rotation();
    const Vec3 origin = rb.position();
    const Vec3 com = rb.worldCenterOfMass();
    const Vec3 fwd = q * Vec3(0, 0, 1), up = q * Vec3(0, 1, 0);
    const Vec3 v = rb.velocity();
    const Vec3 w = rb.angularVelocity();
    const float mass = std::max(rb.mass, 1.f);
    const float g = glm::length(pw.gravity());

    // Total speed counts sliding and falling; forward speed is signed and negative when rolling
    // backwards. The drive and brake rules below use the signed one.
    currentSpeed_ = glm::length(v) * kKmh;
    forwardSpeed_ = glm::dot(v, fwd) * kKmh;
    const float kmh = forwardSpeed_;

    const float throttle = std::clamp(throttleInput, 0.f, 1.f) * (engineRunning ? 1.f : 0.f);
    const float brake = std::clamp(brakeInput, 0.f, 1.f);
    const bool locked = handbrakeInput > 0.5f;

    // Steering: less lock at speed with the assistance on.
    const float speedShare = std::clamp(std::fabs(kmh) / std::max(topSpeed, 1.f), 0.f, 1.f);
    // The lock narrows linearly from maxSteerAngle at rest to highSpeedSteerAngle at the top
    // speed, going by forward speed in either direction.
    const float lockDeg = steeringHelper
                              ? maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedShare
                              : maxSteerAngle;
    const float wheelbase = std::max(0.2f, glm::length(frontAxle - rearAxle));
    float lock = glm::radians(lockDeg);
    if (steeringHelper) {
        // Never ask the tyres for more side force than they have.
        const float v2 = std::max(glm::dot(v, v), 1.f);
        // A turn's radius is wheelbase / tan(steer), so its side acceleration v² · tan(steer) /
        // wheelbase must stay within grip · g. For a wheelbase of 1.4 m, grip 1, g 9.81 and 20
        // m/s, that allows atan(0.034), about 2 degrees. The floor of 1 on v² avoids dividing by
        // zero at rest.
        lock = std::min(lock, std::atan(wheelbase * grip * g / v2));
    }
    const float steer = std::clamp(steerInput, -1.f, 1.f) * lock;

    // Engine force at the rear wheel, held at the top speed.
    const float wheelForce = maxEngineTorque * driveRatio / std::max(wheelRadius, 0.05f);
    float drive = 0.f;
    if (throttle > 0.f) {
        // Drive fades out over the last 3% below the top speed, at least 2 km/h, so the bike
        // settles there instead of switching on and off. At a top speed of 100 the band is 3, and
        // 98.5 km/h gets half the force.
        const float band = std::max(2.f, topSpeed * 0.03f);
        drive = throttle * wheelForce * std::clamp((topSpeed - kmh) / band, 0.f, 1.f);
    }
    // Grows with the excess, reaching the full wheel force at 10 km/h over, but capped at half the
    // brakes so a sudden lower limit doesn't stop the bike dead.
    if (kmh > topSpeed + 1.f)  // over the limit (a zone lowered it): engine braking
        drive -= std::min(brakeForce * 0.5f, wheelForce * (kmh - topSpeed) / 10.f);
    float brakeTotal = 0.f;
    // Above 1 km/h forwards the pedal brakes; below that it backs the bike up at half force,
    // fading over the last 3 km/h. With a reverse top speed of 15, moving at -13.5 km/h leaves (15
    // - 13.5) / 3 = half of that.
    if (brake > 0.f) {
        if (kmh > 1.f) brakeTotal = brake * brakeForce;
        else if (engineRunning)  // reverse
            drive -= brake * wheelForce * 0.5f * std::clamp((reverseTopSpeed + kmh) / 3.f, 0.f, 1.f);
    }

    Vec3 groundUp(0.f);
    int onGround = 0;
    // Must be read before the loop overwrites the wheels' grounded flags.
    const bool wasAirborne = !grounded();
    const Vec3 axles[2] = {frontAxle, rearAxle};
    for (int i = 0; i < 2; ++i) {
        WheelState& ws = wheels_[i];
        ws.steer = i == 0 ? steer : 0.f;
        const Vec3 anchor = origin + q * axles[i];
        const float rayLen = suspensionLength + wheelRadius;
        // The ray starts a little above the axle, so a chassis pushed into
        // the ground by a hard landing still finds the surface above it and
        // the spring lifts it out instead of the bike resting inside.
        constexpr float kRayLift = 0.5f;
        physics::RaycastHit hit;
        physics::RayQuery rq;
        rq.ignore = body;
        if (!pw.Raycast(anchor + up * kRayLift, -up, rayLen + kRayLift, hit, rq)) {
            // A wheel off the ground hangs at full droop; its spin angle is kept, so the picture
            // doesn't jump.
            ws.grounded = false;
            ws.compression = 0.f;
            ws.slip = 0.f;
            continue;
        }
        ws.grounded = true;
        ++onGround;
        ws.contactPoint = hit.point;
        ws.contactNormal = hit.normal;
        groundUp += hit.normal;
        // Back to the distance from the axle, negative if the surface is above it. With suspension
        // 0.2 and radius 0.3, a raw hit at 0.9 becomes 0.4 and compresses the spring by 0.1; a raw
        // hit at 0.4 becomes -0.1 and is clamped to the full 0.2.
        hit.distance -= kRayLift;
        ws.compression = std::clamp(rayLen - hit.distance, 0.f, suspensionLength);
        // Speeds are taken relative to what the wheel stands on, so a moving platform carries the
        // bike instead of dragging under it.
        const Vec3 groundVel = hit.rigidbody ? hit.rigidbody->GetPointVelocity(hit.point) : Vec3(0);
        const Vec3 pv = rb.GetPointVelocity(hit.point) - groundVel;
        const Vec3 n = hit.normal;
        // How fast the spring shortens: motion towards the ground along its
        // normal, seen along the suspension.
        const float closing = -glm::dot(pv, n) / std::max(glm::dot(up, n), 0.3f);
        float load = springRate * ws.compression + damperRate * closing;
        // The spring can push but never pull the bike down, and one wheel's load stops at six
        // times the bike's weight, which bounds the kick of a hard landing.
        load = std::clamp(load, 0.f, mass * g * 6.f);
        // Wheel forces act on the bike's long axis through the centre of
        // mass: the spring can pitch the bike but never topple it sideways,
        // drive cannot lift the front, and the balance torque alone decides
        // the roll.
        const Vec3 at = com + fwd * glm::dot(hit.point - com, fwd);
        rb.AddForceAtPosition(n * load, at);

        // Tyre frame on the contact plane.
        const Vec3 heading = glm::angleAxis(ws.steer, up) * fwd;  // positive steer turns right
        // Forward and right along the ground: the heading is laid onto the contact plane, and
        // normal × forward then points right.
        const Vec3 wf = safeNormalize(flatten(heading, n), fwd);
        const Vec3 wr = glm::cross(n, wf);
        const float vLong = glm::dot(pv, wf);
        const float vLat = glm::dot(pv, wr);
        // Bullet's denominator is the speed change one unit of impulse gives at this point and
        // direction. Dividing speed by it gives the stopping impulse, and dividing by dt the
        // force: 2 m/s with a denominator of 0.01 and a 0.02 s step needs 200 N·s, or 10000 N.
        const float denomLong = float(body->computeImpulseDenominator(physics::toBt(at), physics::toBt(wf)));
        const float denomLat = float(body->computeImpulseDenominator(physics::toBt(at), physics::toBt(wr)));
        const float stopLong = denomLong > 0 ? vLong / denomLong / dt : 0.f;  // force that stops it
        const float stopLat = denomLat > 0 ? vLat / denomLat / dt : 0.f;

        float fLong = -vLong * rollingResistance * 0.5f;
        float fLat = -stopLat * sideGrip;
        float mu = grip;
        const bool rear = i == 1;
        // A locked rear wheel takes no drive and resists sliding up to the handbrake's grip.
        // Clamping the stopping force, rather than applying a fixed one, keeps the brake from
        // pushing the bike backwards.
        if (rear && locked) {
            fLong = -std::clamp(stopLong, -handbrakeGrip * load, handbrakeGrip * load);
            fLat = -stopLat * handbrakeSideGrip;
            mu = handbrakeGrip;
        } else {
            if (rear) fLong += drive;
            // The front brake does 60% of the work, the rear 40%.
            float share = brakeTotal * (rear ? 0.4f : 0.6f);
            // A drift-out leans on the front brake as well as the locked
            // rear: the slide then sheds its speed on every bike, and holds
            // it at rest on a slope.
            if (!rear && autoDrift) share = std::max(share, driftFrontBrake);
            if (share > 0.f) fLong -= std::clamp(stopLong, -share, share);
        }
        // Friction circle: the tyre has one budget for both directions, and both forces shrink
        // together so their direction holds. With 900 along, 1200 across and a limit of 1000, the
        // total of 1500 scales them to 600 and 800.
        const float limit = mu * load;
        const float total = std::sqrt(fLong * fLong + fLat * fLat);
        if (total > limit && total > 0.f) {
            fLong *= limit / total;
            fLat *= limit / total;
        }
        rb.AddForceAtPosition(wf * fLong + wr * fLat, at);

        // Sideways speed over the ground; a locked rear wheel also counts its forward speed, as it
        // scrapes instead of rolling.
        ws.slip = std::sqrt(vLat * vLat + (rear && locked ? vLong * vLong : 0.f));
        const float spinRate = locked && rear ? 0.f : vLong / std::max(wheelRadius, 0.05f);
        // Wrapped to one turn so the angle doesn't lose precision on a long ride.
        ws.spin = std::fmod(ws.spin + spinRate * dt, glm::two_pi<float>());
    }

    // Touchdowns after a flight, for the sounds, dust and camera.
    if (onGround == 0) {
        airTime_ += dt;
    } else {
        // Hops shorter than kMinFlight don't count. The impact is the speed into the ground, from
        // the velocity read before this step's forces.
        if (wasAirborne && airTime_ >= kMinFlight) {
            ++landings_;
            lastImpact_ = std::max(0.f, -glm::dot(v, safeNormalize(groundUp, up)));
        }
        airTime_ = 0.f;
    }

    // Air drag.
    rb.AddForce(-v * glm::length(v) * airDrag);

    // Balance: roll towards the lean the turn asks for.
    const Vec3 worldUp = safeNormalize(-pw.gravity(), Vec3(0, 1, 0));
    // On the ground, upright means square to the surface, so the bike follows a banked road; in
    // the air it means against gravity.
    const Vec3 refUp = onGround ? safeNormalize(groundUp, worldUp) : worldUp;
    const float vf = glm::dot(v, fwd);
    float leanTarget = 0.f;
    if (onGround) {
        // Balance in a turn needs tan(lean) = v² / (radius · g). At 10 m/s, wheelbase 1.4 m and a
        // steer of 0.1 rad this is about 0.73, a lean of 36 degrees before the limit. The sign
        // follows the steer.
        const float turn = vf * vf * std::tan(steer) / (wheelbase * std::max(g, 0.1f));
        leanTarget = std::clamp(std::atan(turn), -glm::radians(maxLeanAngle), glm::radians(maxLeanAngle));
    }
    lean_ = glm::degrees(leanTarget);
    // Both up directions are seen along the heading, so pitch on a slope or wheelie isn't mistaken
    // for roll.
    const Vec3 upFlat = safeNormalize(flatten(up, fwd), up);
    const Vec3 refFlat = safeNormalize(flatten(refUp, fwd), refUp);
    // Positive roll about the heading tips the top to the left.
    const float roll = signedAngle(refFlat, upFlat, fwd);
    // The body itself takes just the chassisLean share of the lean; placePictures gives the rest
    // to the picture.
    const float rollTarget = -leanTarget * chassisLean;
    const float rollRate = glm::dot(w, fwd);
    Vec3 alpha = fwd * (balanceStiffness * (rollTarget - roll) - balanceDamping * rollRate);

    const float yawRate = glm::dot(w, refUp);
    if (onGround) {
        if (steeringHelper) {
            // The yaw rate of a bike that follows its front wheel without sliding. The assistance
            // turns the body towards it, in proportion to what is missing.
            const float wanted = vf * std::tan(steer) / wheelbase;  // turning right is positive about up
            alpha += refUp * (yawAssist * (wanted - yawRate));
        }
    } else {
        // In the air: level along the flight path, pedals tip the nose.
        const Vec3 right = q * Vec3(1, 0, 0);
        const Vec3 path = flatten(v, right);
        // Below 1 m/s the flight path has no dependable direction, so the nose is left alone.
        if (glm::length(path) > 1.f) {
            const float pitchErr = signedAngle(safeNormalize(flatten(fwd, right), fwd),
                                               safeNormalize(path, fwd), right);
            // Positive turns about the right axis push the nose down, so throttle dips it and
            // brake lifts it, by up to airPitchAngle from the flight path.
            const float tip = glm::radians(airPitchAngle) * (throttle - brake);
            const float pitchRate = glm::dot(w, right);
            alpha += right * (airLevelStiffness * (pitchErr + tip) - airDamping * pitchRate);
        }
        alpha -= worldUp * (airDamping * glm::dot(w, worldUp));
    }
    // Roll, yaw and pitch are summed as angular accelerations and converted to torque once.
    rb.AddTorque(rb.TorqueForAngularAcceleration(alpha));
}

// --------------------------------------------------------------- pictures

void VehicleController::placePictures() {
    // What the pictures show now, worked out as they are placed; a ride
    // nobody sees keeps it for CatchUpPictures.
    const Vec3 axles[2] = {frontAxle, rearAxle};
    for (int i = 0; i < 2; ++i) {
        const WheelState& ws = wheels_[i];
        // An unloaded wheel hangs the full suspension length below its axle point; a fully
        // compressed one sits on it.
        const float drop = suspensionLength - ws.compression;
        shown_.at[i] = axles[i] - Vec3(0, drop, 0);
        shown_.steer[i] = ws.steer;
        shown_.spin[i] = ws.spin;
    }
    shown_.lean = -glm::radians(lean_) * (1.f - chassisLean);
    if (!world().presenting()) {
        picturesBehind_ = true;
        return;
    }
    showPictures();
}

void VehicleController::CatchUpPictures() {
    if (picturesBehind_) showPictures();
}

void VehicleController::showPictures() {
    picturesBehind_ = false;
    engine::GameObject* pics[2] = {frontWheel.get(), rearWheel.get()};
    const Quat rest[2] = {frontWheelRest_, rearWheelRest_};
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* pic = pics[i];
        if (!pic) continue;
        engine::Transform& t = pic->transform();
        // The stored place is in the bike's own space, so it fits direct children alone; a wheel
        // under another parent keeps its position and still turns.
        if (t.parent() == &transform()) t.setLocalPosition(shown_.at[i]);
        // Read from right to left: the wheel spins about its axle first and is steered after, so
        // the axle turns with the bars.
        t.setLocalRotation(glm::angleAxis(shown_.steer[i], Vec3(0, 1, 0)) *
                           glm::angleAxis(shown_.spin[i], Vec3(1, 0, 0)) * rest[i]);
    }
    if (engine::GameObject* b = leanBody.get())
        b->transform().setLocalRotation(glm::angleAxis(shown_.lean, Vec3(0, 0, 1)) * leanRest_);
}

}  // namespace vehicle_kit
