/*
 * Declares the foundation registration; the forward declaration avoids including the registry
 * header.
 */
#pragma once
namespace engine {
class Registry;
}
void registerFoundationTypes(engine::Registry& reg);
