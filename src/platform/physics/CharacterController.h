#pragma once
// A capsule moved by game code rather than by forces (the arcade bike of the
// waypoint scenes). Move(displacement) sweeps the capsule through the world,
// stops at colliders and slides along them; triggers are passed through and
// report the mover as an occupant. While the component is disabled Move does
// nothing.
#include "engine/Math.h"
#include "physics/Collider.h"

namespace physics {

class CharacterController : public engine::Collider {
public:
    enum CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

    float radius = 0.5f;
    float height = 2.f;       // total, caps included; the axis is the object's up
    float slopeLimit = 45.f;  // degrees: steeper surfaces count as walls
    float skinWidth = 0.08f;  // gap kept to what it touches (above the shapes' 0.04 margin)

    // Moves by `motion` (world space); returns what was touched.
    int Move(const engine::Vec3& motion);
    bool isGrounded() const { return grounded_; }
    // The displacement of the last Move divided by the frame time.
    engine::Vec3 velocity() const { return velocity_; }
    int collisionFlags() const { return flags_; }

protected:
    std::unique_ptr<btCollisionShape> makeShape(const engine::Vec3& scale) override;
    bool followsTransform() const override { return true; }

private:
    bool grounded_ = false;
    int flags_ = None;
    engine::Vec3 velocity_{0.f};
};

}  // namespace physics
