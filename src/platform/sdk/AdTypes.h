#pragma once
namespace engine {
class Registry;
}
namespace sdk {
// Registers the components of the ad SDK layer (the desktop cards' view).
void registerAdTypes(engine::Registry& reg);
}  // namespace sdk
