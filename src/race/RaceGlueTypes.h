#pragma once
namespace engine {
class Registry;
}
// Registers the track scenes' own glue: contact volumes that call bindings,
// the start timeline, the lap line, the race clock read-out and obstacles.
void registerRaceGlueTypes(engine::Registry& reg);
