#pragma once
namespace engine {
class Registry;
}
// Registers the scenes' small movers, spinners, glows and read-outs.
void registerDecorTypes(engine::Registry& reg);
