/*
 * Declares the registration call; the forward declaration spares includers the registry's header.
 */
#pragma once
namespace engine {
class Registry;
}
namespace render {
void registerRenderTypes(engine::Registry& reg);
}
