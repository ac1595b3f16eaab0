#pragma once
namespace engine {
class Registry;
}
namespace physics {
// Colliders, bodies and the character mover.
void registerPhysicsTypes(engine::Registry& reg);
// Physics, the vehicle kit and the course builder: everything this layer
// offers to scenes and templates.
void registerKitTypes(engine::Registry& reg);
}  // namespace physics
