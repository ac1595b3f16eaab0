#include "vehicle/TrackZones.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/VehicleController.h"

using vehicle_kit::VehicleController;

namespace {

float yaw360(const engine::Transform& t) {
    float y = std::fmod(t.eulerAngles().y, 360.f);
    return y < 0.f ? y + 360.f : y;
}

float moveTowards(float v, float target, float maxStep) {
    if (std::fabs(target - v) <= maxStep) return target;
    return v + (target > v ? maxStep : -maxStep);
}

float sign(float v) { return v >= 0.f ? 1.f : -1.f; }

}  // namespace

// ---- drift approach ----

bool AdjutSpeedAndTorqueForDrift::headingAlong(float otherYaw, float zoneYaw) {
    const float d = std::fabs(otherYaw - zoneYaw);
    return d < 90.f || d > 270.f;
}

void AdjutSpeedAndTorqueForDrift::OnTriggerEnter(engine::Collider& other) {
    playerEntered(other.gameObject());
}
void AdjutSpeedAndTorqueForDrift::OnTriggerExit(engine::Collider& other) {
    playerLeft(other.gameObject());
}

void AdjutSpeedAndTorqueForDrift::playerEntered(engine::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    auto* v = other.GetComponentInParent<VehicleController>();
    const float otherYaw = yaw360(other.transform());
    const float zoneYaw = yaw360(transform());
    spdlog::debug("{} Player Angle\t{}", other.tag, otherYaw - zoneYaw);
    if (!v || !headingAlong(otherYaw, zoneYaw)) return;
    spdlog::debug("{} in", other.tag);
    v->zoneHeading = zoneYaw;
    v->maxEngineTorque = 2500.f;
    v->topSpeed = 60.f;
    v->nitroDisabled = true;
    v->controlTaken = true;
}

void AdjutSpeedAndTorqueForDrift::playerLeft(engine::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    auto* v = other.GetComponentInParent<VehicleController>();
    if (!v) return;
    spdlog::debug("{} Out", other.tag);
    v->nitroDisabled = false;
    v->controlTaken = false;
    v->steeringCorrection = 0.f;
    v->maxEngineTorque = v->wakeMaxEngineTorque;
    v->topSpeed = v->wakeTopSpeed;
    v->zoneHeading = 0.f;
}

// ---- drift-out ----

void ManualPlayerDrift::Start() { isPlayerIn = false; }

void ManualPlayerDrift::OnTriggerEnter(engine::Collider& other) { playerEntered(other.gameObject()); }

void ManualPlayerDrift::playerEntered(engine::GameObject& other) {
    if (!other.CompareTag("Player")) return;
    auto* v = other.GetComponentInParent<VehicleController>();
    if (!v) return;
    physics::Rigidbody* rb = v->rigidbody();
    const engine::Vec3 vel = rb ? rb->velocity() : engine::Vec3(0.f);
    // Forward in the entering collider's own frame: a bike backing in is ignored.
    if (other.transform().InverseTransformDirection(vel).z <= 0.f) return;
    playerSpt = v;
    v->autoDrift = true;
    v->canControl = false;
    isPlayerIn = true;
}

void ManualPlayerDrift::Update() {
    VehicleController* v = playerSpt.get();
    if (!isPlayerIn || !v) return;
    v->DriftStep();
    if (v->speed() <= 2.f) isPlayerIn = false;
}

// ---- carrier ----

void Tyre::OnTriggerEnter(engine::Collider& other) { playerEntered(other.gameObject()); }
void Tyre::OnTriggerExit(engine::Collider& other) { playerLeft(other.gameObject()); }

void Tyre::playerEntered(engine::GameObject& other) {
    if (!other.CompareTag("Player") || !other.GetComponent<VehicleController>()) return;
    spdlog::debug("carrier: {} rides along", other.name);
    other.transform().SetParent(transform().parent(), true);
}

void Tyre::playerLeft(engine::GameObject& other) {
    if (!other.CompareTag("Player") || !other.GetComponent<VehicleController>()) return;
    other.transform().SetParent(nullptr, true);
}

// ---- lifter ----

void CarLifter::Update() {
    engine::Vec3 p = transform().localPosition();
    const float step = Speed * engine::GameTime::deltaTime();
    if (IsUp) {
        p.y = moveTowards(p.y, Max, step);
        if (p.y >= Max - 0.5f * sign(Max)) IsUp = false;
    } else {
        p.y = moveTowards(p.y, Min, step);
        if (p.y <= Min - 0.5f * sign(Min)) IsUp = true;
    }
    transform().setLocalPosition(p);
}

// ---- swing ----

void Limit_rotation::Start() {
    isRotateRight = false;
    const engine::Vec3 e = transform().localEulerAngles();
    if (X) tempZValue = e.x;
    if (Y) tempZValue = e.y;
    if (Z) tempZValue = e.z;
}

void Limit_rotation::Update() {
    const float t = std::clamp(engine::GameTime::deltaTime() * SpeedValue, 0.f, 1.f);
    if (isRotateRight) {
        tempZValue = tempZValue + (MinRotationValue - tempZValue) * t;
        if (tempZValue < MinRotationValue + wait) isRotateRight = false;
    } else {
        tempZValue = tempZValue + (MaxRotationValue - tempZValue) * t;
        if (tempZValue > MaxRotationValue - wait) isRotateRight = true;
    }
    const bool turns = tempZValue > MinRotationValue && tempZValue < MaxRotationValue;
    engine::Transform& tr = transform();
    // A swing about z alone sets its z itself: of the angles it holds it needs
    // only x and y, and those come the short way.
    if (!(turns && Z && !X && !Y && anglesAboutZ(tr.localRotation(), tempAngle)))
        tempAngle = tr.localEulerAngles();
    if (turns) {
        if (X) tempAngle.x = tempZValue;
        if (Y) tempAngle.y = tempZValue;
        if (Z) tempAngle.z = tempZValue;
        tr.setLocalEulerAngles(tempAngle);
    }
}

bool Limit_rotation::anglesAboutZ(const engine::Quat& q, engine::Vec3& angles) {
    // engine::eulerFromQuat normalises q (a scale by a positive number, which
    // keeps the sign of a zero), takes x = asin(2 (w x - y z)) and
    // y = atan2(2 (w y + x z), 1 - 2 (x^2 + y^2)), and turns them to degrees.
    // With x and y zero (of either sign) both arguments are zeros, and asin
    // and atan2 (over 1) hand a zero back with its sign: the angles are those
    // zeros, and the products give their signs without the normalising.
    if (q.x != 0.f || q.y != 0.f) return false;
    const float n = q.w * q.w + q.z * q.z;  // about 1: a unit turn, nothing to overflow
    if (!(n > 0.5f && n < 2.f)) return false;
    angles.x = 2.f * (q.w * q.x - q.y * q.z);
    angles.y = 2.f * (q.w * q.y + q.x * q.z);
    return true;
}

// ---- barrel ----

void BarrelsExplosion::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider || !collision.gameObject().CompareTag("Player")) return;
    if (isExplode) return;
    isExplode = true;
    physics::Rigidbody* rb = collision.rigidbody;
    if (!rb) return;
    engine::GameObject& holder =
        transform().parent() ? transform().parent()->gameObject() : gameObject();
    if (ExpParticles)
        world().Instantiate(*ExpParticles.get(), holder.transform().position(),
                            engine::Quat(1, 0, 0, 0));
    spdlog::info("barrel explodes under {}", collision.gameObject().name);
    rb->AddExplosionForce(Force, transform().position(), Radius, UpForce);
    world().Destroy(&holder, 0.5f);
}
