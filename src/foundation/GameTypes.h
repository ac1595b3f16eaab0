#pragma once
#include <memory>

#include "engine/World.h"

namespace engine {
class Registry;
}
// Registers every component type of the game (each folder adds its own).
void registerGameTypes(engine::Registry& reg);

// A World with every platform and game component type registered.
std::unique_ptr<engine::World> makeGameWorld(engine::WorldConfig config);
