#pragma once
namespace engine {
class Registry;
}
// Registers the components of the ride: run controller, checkpoints, saved
// positions, result sequence, spawner, key hints and the ad stand-in.
void registerGameplayTypes(engine::Registry& reg);
