#pragma once
namespace engine {
class Registry;
}
// Registers every component type of the game (each folder adds its own).
void registerGameTypes(engine::Registry& reg);
