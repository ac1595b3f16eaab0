#pragma once
// Zones and moving obstacles of the stunt courses that act on the bike.
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vehicle_kit {
class VehicleController;
}

// Caps speed and torque while the bike passes through heading along the zone.
class AdjutSpeedAndTorqueForDrift : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void playerEntered(engine::GameObject& other);
    void playerLeft(engine::GameObject& other);
    // True when a yaw counts as heading along a zone's yaw (degrees).
    static bool headingAlong(float otherYaw, float zoneYaw);
};

// Takes the controls away and spins the bike into a handbrake drift until it
// has almost stopped.
class ManualPlayerDrift : public engine::Component {
public:
    engine::Ref<vehicle_kit::VehicleController> playerSpt;
    bool isPlayerIn = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void playerEntered(engine::GameObject& other);
};

// Carries the bike along with its parent (a moving platform) while inside.
class Tyre : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void playerEntered(engine::GameObject& other);
    void playerLeft(engine::GameObject& other);
};

// An up-and-down lift between two local heights.
class CarLifter : public engine::Component {
public:
    float Speed = 1.f;
    float Min = 0.f;
    float Max = 1.f;
    bool IsUp = true;

    void Update() override;
    void SetOn() { setEnabled(true); }
    void SetOff() { setEnabled(false); }
};

// A swing between two angles about the selected local axes.
class Limit_rotation : public engine::Component {
public:
    bool X = false, Y = false, Z = true;
    float MinRotationValue = -45.f;
    float MaxRotationValue = 45.f;
    float SpeedValue = 1.f;
    float wait = 1.f;
    bool isRotateRight = false;
    engine::Vec3 tempAngle{0.f};
    float tempZValue = 0.f;

    void Start() override;
    void Update() override;

    // The x and y of engine::eulerFromQuat(q), to the bit, without its
    // trigonometry, for a turn about z alone (q.x and q.y zero); false, and
    // `angles` untouched, for any other turn. z is left as it was.
    static bool anglesAboutZ(const engine::Quat& q, engine::Vec3& angles);
};

// A barrel that blows the bike away on its first hit.
class BarrelsExplosion : public engine::Component {
public:
    float Radius = 5.f;
    float Force = 10.f;
    float UpForce = 1.f;
    engine::AssetRef<engine::Template> ExpParticles;
    bool isExplode = false;

    void OnCollisionEnter(const engine::Collision& collision) override;
};
