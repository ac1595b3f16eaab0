#pragma once
namespace engine {
class Registry;
}
// Registers the course zones and moving obstacles.
void registerVehicleTypes(engine::Registry& reg);
