#pragma once
namespace engine {
class Registry;
}
// Registers the components of the services: advertising, review prompt,
// banner layout, cross-promotion, push messages and the toast.
void registerServicesTypes(engine::Registry& reg);

// The cross-promotion block: promotion fetcher, list, panel controller, its
// button callbacks, push-message logging and the toast's view.
void registerCrossPromTypes(engine::Registry& reg);
