#pragma once
// A body moved by the physics world. Dynamic bodies are simulated and write
// their pose back to the transform after every step; a pose set on the
// transform by game code between steps moves the body there (velocity kept).
// Kinematic bodies follow their transform, and push dynamic ones with the
// velocity of that motion. The body's shape is every collider on its object
// and below it (down to the next Rigidbody); triggers are not part of it.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class btRigidBody;
class btCompoundShape;
namespace engine {
class Collider;
}

namespace physics {

class PhysicsWorld;

// Axes that the solver may not move or turn, in world space.
struct RigidbodyConstraints {
    enum : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
    };
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public engine::Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Fields read when the body enters the world; use the setters afterwards.
    float mass = 1.f;
    float drag = 0.f;           // per second, linear
    float angularDrag = 0.05f;  // per second
    bool isKinematic = false;
    bool useGravity = true;
    int constraints = RigidbodyConstraints::None;
    bool neverSleep = false;
    engine::Vec3 centerOfMass{0.f};  // local offset from the object's origin

    void setMass(float m);
    void setDrag(float d);
    void setAngularDrag(float d);
    void setKinematic(bool k);
    void setUseGravity(bool g);
    void setConstraints(int c);
    void setCenterOfMass(const engine::Vec3& local);

    engine::Vec3 velocity() const;
    void setVelocity(const engine::Vec3& v);
    engine::Vec3 angularVelocity() const;  // radians per second, world space
    void setAngularVelocity(const engine::Vec3& w);
    // Velocity of the body at a world point.
    engine::Vec3 GetPointVelocity(const engine::Vec3& worldPoint) const;

    // World pose of the body (the object's origin).
    engine::Vec3 position() const;
    engine::Quat rotation() const;
    engine::Vec3 worldCenterOfMass() const;
    // Moves the body at once (and its transform), keeping its velocity.
    void setPose(const engine::Vec3& p, const engine::Quat& q);
    // Puts the body at a pose at rest: velocities, forces and cached contacts
    // cleared, so what follows is as reproducible as a fresh start.
    void ResetAt(const engine::Vec3& p, const engine::Quat& q);

    void AddForce(const engine::Vec3& f, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const engine::Vec3& f, const engine::Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const engine::Vec3& t, ForceMode mode = ForceMode::Force);
    // An impulse away from `centre` (moved down by upwardsModifier for the
    // direction), falling off linearly to nothing at `radius`; a body whose
    // centre of mass lies outside the radius gets nothing.
    void AddExplosionForce(float force, const engine::Vec3& centre, float radius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Impulse);

    // Inertia (world space) applied to an angular acceleration: the torque
    // that produces it.
    engine::Vec3 TorqueForAngularAcceleration(const engine::Vec3& alpha) const;
    bool IsSleeping() const;
    void WakeUp();

    // The Bullet body, made on demand; null without colliders.
    btRigidBody* bulletBody();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void applyConstraints();
    void applyDamping();
    engine::Vec3 pendingVelocity_{0.f}, pendingAngular_{0.f};
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<engine::Collider*> colliders_;  // attached, in attach order
    PhysicsWorld* world_ = nullptr;
    bool inWorld_ = false;   // registered with the physics world
    bool dirty_ = false;     // compound or mass must be rebuilt
    bool added_ = false;     // the Bullet body is in the dynamics world
    float settleLeft_ = 0.f;  // seconds in which coming to rest puts it to sleep sooner (PhysicsWorld)
    engine::Vec3 lastPos_{0.f};  // pose last written to / read from the transform
    engine::Quat lastRot_{1.f, 0.f, 0.f, 0.f};
    // A kinematic body's transform and its parents' local poses as last
    // placed, to see without any arithmetic that it has not moved.
    struct PoseLink {
        const engine::Transform* transform;
        engine::Vec3 position;
        engine::Quat rotation;
        engine::Vec3 scale;
    };
    std::vector<PoseLink> placedChain_;
};

}  // namespace physics
