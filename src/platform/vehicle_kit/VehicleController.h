#pragma once
// The bike: a raycast vehicle on the object's Rigidbody. Two wheels (front
// and rear axle points in the object's space) each cast a ray down the
// chassis; a spring and damper hold the chassis up, and tyre forces (drive,
// brake, side grip inside a friction circle) act at the height of the centre
// of mass, so full throttle cannot lift the front wheel over. A balance
// torque holds the chassis upright, leaning a little into turns (the visual
// body leans the whole way); in the air the bike levels itself along its
// flight path and the pedals tip the nose down (throttle) or up (brake).
// The wheels are simulated inside each physics step (as a step action of the
// PhysicsWorld, where Bullet runs its own vehicles), after every component's
// FixedUpdate: inputs and tunables set there act in that step.
//
// Inputs: while `canControl` is on and `useDeviceInput` is on, each frame the
// controller reads the player (on-screen pedals or tilt, see MobileInput, and
// the keyboard) into throttleInput, brakeInput, steerInput, handbrakeInput.
// With `canControl` off it ignores the player: no throttle, brake or steering,
// full handbrake, except while a drift-out (autoDrift) writes the inputs
// itself through DriftStep(). Code that drives the bike (scripts, tests)
// turns `useDeviceInput` off and writes the inputs.
//
// Units: speeds in km/h, torque in N·m at the engine (driveRatio turns it
// into wheel torque), lengths in metres.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "physics/StepAction.h"
#include "vehicle_kit/MobileInput.h"

namespace physics {
class PhysicsWorld;
class Rigidbody;
}

namespace vehicle_kit {

struct WheelState {
    bool grounded = false;
    float compression = 0.f;  // metres the spring is pushed in
    float spin = 0.f;         // radians, for the wheel's picture
    float steer = 0.f;        // radians
    float slip = 0.f;         // m/s the tyre slides over the ground (sideways, or locked)
    engine::Vec3 contactPoint{0.f};
    engine::Vec3 contactNormal{0.f, 1.f, 0.f};
};

class VehicleController : public engine::Component, public physics::StepAction {
public:
    // ---- what the game reads and writes
    float topSpeed = 100.f;           // km/h
    float maxEngineTorque = 3000.f;   // N·m
    bool canControl = true;           // the player-control switch
    float throttleInput = 0.f;        // 0..1
    float brakeInput = 0.f;           // 0..1 (reverses when stopped)
    float steerInput = 0.f;           // -1 (left) .. 1 (right)
    float handbrakeInput = 0.f;       // 0..1; above 0.5 locks the rear wheel
    bool steeringHelper = true;       // steering assistance
    bool engineRunning = true;
    engine::Ref<engine::GameObject> centerOfMass;  // marker; its local position is the body's centre of mass
    bool useDeviceInput = true;

    // Captured when the vehicle wakes.
    float wakeTopSpeed = 0.f;
    float wakeMaxEngineTorque = 0.f;
    engine::Vec3 wakeCenterOfMass{0.f};

    // Drift-out and drift-approach state, held for the course zones.
    bool autoDrift = false;
    bool driftDirectionChosen = false;
    float driftDirectionValue = 0.f;
    float zoneHeading = 0.f;
    bool nitroDisabled = false;
    bool controlTaken = false;
    float steeringCorrection = 0.f;

    // What the drift step needs from the game, set by the game at start-up:
    // the spawner's current bike number, and whether the run is complete.
    static inline std::function<int()> currentBikeNumber;
    static inline std::function<bool()> runCompleted;

    // Called in every physics step just before the bike is simulated, once
    // the inputs it will use are settled (the player's, a script's, the
    // drift-out's, or the handbrake of a bike out of control): a recorder
    // reads them there, and a replay writes its recorded ones in their place.
    std::function<void(VehicleController&)> onStepInputs;

    // ---- the machine (set in the bike's template)
    engine::Vec3 frontAxle{0.f, 0.f, 0.7f};   // suspension top, object space
    engine::Vec3 rearAxle{0.f, 0.f, -0.7f};
    engine::Ref<engine::GameObject> frontWheel;  // pictures, moved each frame
    engine::Ref<engine::GameObject> rearWheel;
    engine::Ref<engine::GameObject> leanBody;    // picture that leans into turns
    float wheelRadius = 0.33f;
    float suspensionLength = 0.25f;   // travel at full extension
    float springRate = 9000.f;        // N/m per wheel
    float damperRate = 1300.f;        // N·s/m per wheel
    float driveRatio = 0.12f;         // wheel torque per engine torque
    float brakeForce = 3200.f;        // N, both wheels together
    float grip = 1.5f;                // tyre friction coefficient
    float sideGrip = 0.6f;            // share of side slip removed per step
    float handbrakeGrip = 0.9f;       // friction of the locked rear wheel
    float handbrakeSideGrip = 0.25f;
    float driftFrontBrake = 2400.f;   // N at the front wheel while a drift-out runs
    float maxSteerAngle = 32.f;       // degrees, at a standstill
    float highSpeedSteerAngle = 9.f;  // degrees, at top speed (steering assistance)
    float steerSpeed = 4.f;           // input units per second
    float maxLeanAngle = 40.f;        // degrees
    float chassisLean = 0.25f;        // share of the lean the physics body takes
    float balanceStiffness = 80.f;    // 1/s²
    float balanceDamping = 12.f;      // 1/s
    float yawAssist = 6.f;            // 1/s, with steering assistance
    float airLevelStiffness = 6.f;    // 1/s²
    float airDamping = 3.f;           // 1/s
    float airPitchAngle = 12.f;       // degrees the pedals tip the nose in the air
    float reverseTopSpeed = 20.f;     // km/h
    float rollingResistance = 2.f;    // N per m/s
    float airDrag = 0.35f;            // N per (m/s)²

    // ---- queries
    float speed() const { return currentSpeed_; }          // km/h, the body's speed
    float forwardSpeed() const { return forwardSpeed_; }   // km/h along the heading (negative backwards)
    bool grounded() const { return wheels_[0].grounded || wheels_[1].grounded; }
    const WheelState& wheel(int i) const { return wheels_[i & 1]; }
    physics::Rigidbody* rigidbody() const;
    float leanAngle() const { return lean_; }  // degrees, positive to the right
    // Flights and touchdowns: seconds since both wheels left the ground (0
    // on the ground); touchdowns after at least kMinFlight in the air, and
    // the speed (m/s) the last one hit the ground with, along its normal.
    static constexpr float kMinFlight = 0.15f;
    float airTime() const { return airTime_; }
    int landings() const { return landings_; }
    float lastLandingImpact() const { return lastImpact_; }

    // ---- operations
    // Puts the bike at rest at a pose: velocities, forces, wheel state and
    // cached contacts cleared; a ride from here is as reproducible as a fresh one.
    void Reset(const engine::Vec3& position, const engine::Quat& rotation);
    void ResetEuler(const engine::Vec3& position, const engine::Vec3& eulerDegrees);
    // The drift-out step of the course's drift zone; does nothing unless autoDrift.
    void DriftStep();
    // On-screen pedals.
    void ThrottlePress() { MobileInput::throttle = true; }
    void ThrottleRelease() { MobileInput::throttle = false; }
    void BrakePress() { MobileInput::brake = true; }
    void BrakeRelease() { MobileInput::brake = false; }
    void LeftPress() { MobileInput::left = true; }
    void LeftRelease() { MobileInput::left = false; }
    void RightPress() { MobileInput::right = true; }
    void RightRelease() { MobileInput::right = false; }
    void HandbrakePress() { MobileInput::handbrake = true; }
    void HandbrakeRelease() { MobileInput::handbrake = false; }
    static void SetMobileInputMode(MobileInputMode m) { MobileInput::mode = m; }
    static MobileInputMode mobileInputMode() { return MobileInput::mode; }

    // The wheels and the leaning body are pictures, placed each frame from
    // the wheels' state and the lean. In a ride nobody sees
    // (engine::World::presenting off) they are left where they were until
    // this puts them where they would be (a crash throws the rider, who sits
    // on the body, from there).
    void CatchUpPictures();

    ~VehicleController() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // The bike's physics step (wheel rays, tyre, spring and balance forces)
    // runs inside each Bullet step, like Bullet's own raycast vehicle.
    void physicsStep(float dt) override;

private:
    void readPlayer(float dt);
    void applyCenterOfMass(physics::Rigidbody& rb);
    void simulate(physics::Rigidbody& rb, float dt);
    void placePictures();
    void showPictures();

    WheelState wheels_[2];
    physics::PhysicsWorld* stepWorld_ = nullptr;  // where physicsStep is registered
    float currentSpeed_ = 0.f;
    float forwardSpeed_ = 0.f;
    float lean_ = 0.f;
    float airTime_ = 0.f, lastImpact_ = 0.f;
    int landings_ = 0;
    engine::Vec3 appliedCom_{1e9f};
    // The centre-of-mass marker's local pose and its parents' up to the bike
    // (and the bike's scale) when it was last applied to `comBody_`: while
    // they hold, the marker has not moved on the bike.
    struct ComLink {
        const engine::Transform* transform;
        engine::Vec3 position;
        engine::Quat rotation;
        engine::Vec3 scale;
    };
    std::vector<ComLink> comChain_;
    const physics::Rigidbody* comBody_ = nullptr;
    engine::Quat frontWheelRest_{1.f, 0.f, 0.f, 0.f}, rearWheelRest_{1.f, 0.f, 0.f, 0.f};
    engine::Quat leanRest_{1.f, 0.f, 0.f, 0.f};
    // The wheels' and the body's picture pose as last placed.
    struct PicturePose {
        engine::Vec3 at[2]{engine::Vec3(0.f), engine::Vec3(0.f)};
        float steer[2] = {0.f, 0.f}, spin[2] = {0.f, 0.f};
        float lean = 0.f;  // radians about the body's forward axis
    };
    PicturePose shown_;
    bool picturesBehind_ = false;  // placed while nobody saw, not yet shown
};

}  // namespace vehicle_kit
