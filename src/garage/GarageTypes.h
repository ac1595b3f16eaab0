#pragma once
namespace engine {
class Registry;
}
// Registers the components of the garage.
void registerGarageTypes(engine::Registry& reg);
