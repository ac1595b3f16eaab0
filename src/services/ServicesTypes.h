#pragma once
namespace engine {
class Registry;
}
// Registers the components of the services: advertising, review prompt,
// banner layout, cross-promotion.
void registerServicesTypes(engine::Registry& reg);
