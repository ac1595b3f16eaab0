#pragma once
namespace engine {
class Registry;
}
// Registers the components of the menu scenes: the hub, the main menu, the
// race setup screens, the career pane and the settings.
void registerMenusTypes(engine::Registry& reg);
