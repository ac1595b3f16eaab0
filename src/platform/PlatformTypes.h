#pragma once
namespace engine {
class Registry;
// Registers every component type the platform layer offers to scenes
// (UI, physics, vehicle kit, audio, rendering models).
void registerPlatformTypes(Registry& reg);
}  // namespace engine
