#pragma once
namespace engine {
class Registry;
}
// Registers the waypoint tracker, the race clock's scene helpers, the turn
// signs and the rider overlays.
void registerRaceTypes(engine::Registry& reg);
