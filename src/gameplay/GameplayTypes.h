#pragma once
namespace engine {
class Registry;
}
// Registers the components of the ride: run controller, checkpoints, saved
// positions, result sequence, spawner and key hints.
void registerGameplayTypes(engine::Registry& reg);
