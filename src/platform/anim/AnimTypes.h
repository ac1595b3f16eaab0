#pragma once
namespace engine {
class Registry;
}
namespace anim {
// Registers the animation player and the animator.
void registerAnimTypes(engine::Registry& reg);
}  // namespace anim
