#pragma once
namespace engine {
class Registry;
}
// Registers the components of the rider profile and the daily reward.
void registerProfileTypes(engine::Registry& reg);
